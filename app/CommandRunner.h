#pragma once
// Runs the window's commands: one at a time, and with the window toolkit's
// rule for failures. A command that throws ends there; its message is shown
// in one error box (error icon, OK, the application's title as caption, the
// full-stop rule of ErrorBoxText) and the window carries on. When Advice has
// something to say about the failure, the box says it first, in the window's
// language, and the library's exact message follows as the detail.
//
// While a command runs its controls are disabled, so input to them is
// ignored: pending events are processed during every wait, and once more
// before the controls are enabled again, so that a click made meanwhile is
// dropped rather than replayed as a second command.
#include <QString>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

class QWidget;
class TUserDialogs;

class TCommandRunner {
public:
  TCommandRunner(QWidget* window, TUserDialogs& dialogs, QString title);

  // A control that starts commands; it is disabled while any command runs.
  void AddCommandControl(QWidget* control) { controls_.push_back(control); }
  bool Busy() const { return busy_; }
  const QString& Title() const { return title_; }

  // The advice for a failure, shown before its message; empty: none.
  std::function<QString(const std::exception&)> Advice;

  // Runs command unless another one is running (then does nothing). An
  // `Exception` (or any std::exception) leaving it is shown in the error box,
  // unless the running command has been abandoned. Returns whether the
  // command ran to its end.
  bool Run(const std::function<void()>& command);
  // The user stopped the running command, or the window is closing under it:
  // its failure (the dropped connection) is not shown.
  void AbandonCurrent() { abandoned_ = true; }
  // Whether the command that ran last was abandoned.
  bool Abandoned() const { return abandoned_; }

private:
  QString FailureText(const std::exception& failure, std::string_view message) const;

  QWidget* window_;
  TUserDialogs& dialogs_;
  QString title_;
  std::vector<QWidget*> controls_;
  bool busy_ = false;
  bool abandoned_ = false;
};

// The text of an error box: the advice, a blank line, then the detail; the
// detail alone when there is no advice.
QString ErrorWithAdvice(const QString& advice, const QString& detail);

#pragma once
// Runs the window's commands: one at a time, and with the window toolkit's
// rule for failures. A command that throws ends there; its message is shown
// in one error box (error icon, OK, the application's title as caption, the
// full-stop rule of ErrorBoxText) and the window carries on.
#include <QString>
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

  // Runs command unless another one is running (then does nothing). An
  // `Exception` (or any std::exception) leaving it is shown in the error box,
  // unless the running command has been abandoned.
  void Run(const std::function<void()>& command);
  // The window is closing under the running command: its failure (the
  // dropped connection) is not shown.
  void AbandonCurrent() { abandoned_ = true; }

private:
  void ShowFailure(std::string_view message);

  QWidget* window_;
  TUserDialogs& dialogs_;
  QString title_;
  std::vector<QWidget*> controls_;
  bool busy_ = false;
  bool abandoned_ = false;
};

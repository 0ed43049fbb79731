#include "app/CommandRunner.h"

#include <QCoreApplication>
#include <optional>
#include <utility>

#include "app/BusyGuard.h"
#include "app/ErrorBox.h"
#include "app/UserDialogs.h"
#include "headers/IdException.h"

TCommandRunner::TCommandRunner(QWidget* window, TUserDialogs& dialogs, QString title)
    : window_(window), dialogs_(dialogs), title_(std::move(title)) {}

bool TCommandRunner::Run(const std::function<void()>& command) {
  if (busy_) return false;
  abandoned_ = false;
  std::optional<QString> failure;
  {
    TBusyGuard guard(busy_, controls_);
    try {
      command();
    } catch (const Exception& e) {
      failure = FailureText(e, e.Message());
    } catch (const std::exception& e) {
      // Not from the mail library (e.g. out of memory); an exception must not
      // cross Qt's event loop, so it ends the command the same way.
      failure = FailureText(e, e.what());
    }
    // Input that arrived while the command ran reaches the disabled controls
    // now and is dropped, instead of starting a command once they are enabled.
    QCoreApplication::processEvents();
  }
  if (failure && !abandoned_) dialogs_.ShowError(window_, title_, *failure);
  return !failure;
}

QString TCommandRunner::FailureText(const std::exception& failure, std::string_view message) const {
  return ErrorWithAdvice(Advice ? Advice(failure) : QString(), ErrorBoxText(message));
}

QString ErrorWithAdvice(const QString& advice, const QString& detail) {
  if (advice.isEmpty()) return detail;
  return advice + QStringLiteral("\n\n") + detail;
}

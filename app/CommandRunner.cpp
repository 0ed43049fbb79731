#include "app/CommandRunner.h"

#include <exception>
#include <utility>

#include "app/BusyGuard.h"
#include "app/ErrorBox.h"
#include "app/UserDialogs.h"
#include "headers/IdException.h"

TCommandRunner::TCommandRunner(QWidget* window, TUserDialogs& dialogs, QString title)
    : window_(window), dialogs_(dialogs), title_(std::move(title)) {}

void TCommandRunner::Run(const std::function<void()>& command) {
  if (busy_) return;
  abandoned_ = false;
  try {
    TBusyGuard guard(busy_, controls_);
    command();
  } catch (const Exception& e) {
    ShowFailure(e.Message());
  } catch (const std::exception& e) {
    // Not from the mail library (e.g. out of memory); an exception must not
    // cross Qt's event loop, so it ends the command the same way.
    ShowFailure(e.what());
  }
}

void TCommandRunner::ShowFailure(std::string_view message) {
  if (abandoned_) return;
  dialogs_.ShowError(window_, title_, ErrorBoxText(message));
}

#include "app/common/EndingSignals.h"

#include <signal.h>

#include "platform/IdTempFile.h"

namespace {

// SIGQUIT ends the process as the others do (with a core dump where those
// are made): a partial file left behind would look like a saved one.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void (*volatile gBeforeEnding)() = nullptr;

// Only async-signal-safe calls: unlink, the front end's step, raise.
void OnEndingSignal(int signal) {
  RemoveTempFilesFromSignalHandler();
  if (void (*step)() = gBeforeEnding) step();
  // SA_RESETHAND has put the default action back: the raised signal ends
  // the process once this handler returns, with the signal's status.
  raise(signal);
}

}  // namespace

void InstallEndingSignalHandlers(void (*beforeEnding)()) {
  gBeforeEnding = beforeEnding;
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  ending.sa_flags = SA_RESETHAND;
  sigemptyset(&ending.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&ending.sa_mask, signal);
  for (const int signal : kEndingSignals) sigaction(signal, &ending, nullptr);
}

#include "app/common/EndingSignals.h"

#include <signal.h>

#include "platform/IdTempFile.h"

namespace {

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
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending.sa_mask, signal);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &ending, nullptr);
}

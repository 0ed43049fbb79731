#include "app/cli/CliSignals.h"

#include <signal.h>

#include <atomic>

#include "app/common/EndingSignals.h"

namespace {

// Written before the descriptor is published; the handler reads them only
// when the descriptor is set.
termios gTerminalSettings{};
volatile sig_atomic_t gTerminalFd = -1;

// Runs in the signal handler: tcsetattr is async-signal-safe.
void RestoreTerminal() {
  const int fd = gTerminalFd;
  if (fd >= 0) tcsetattr(fd, TCSAFLUSH, &gTerminalSettings);
}

}  // namespace

void InstallCliSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  InstallEndingSignalHandlers(RestoreTerminal);
}

void RestoreTerminalOnSignal(int fd, const termios& settings) {
  gTerminalSettings = settings;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gTerminalFd = fd;
}

void ForgetTerminal() { gTerminalFd = -1; }

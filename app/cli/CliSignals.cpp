#include "app/cli/CliSignals.h"

#include <signal.h>

#include <atomic>

#include "platform/IdTempFile.h"

namespace {

// SIGQUIT ends the process as the others do (with a core dump where those
// are made): a partial file left behind would look like a saved one.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written before the descriptor is published; the handler reads them only
// when the descriptor is set.
termios gTerminalSettings{};
volatile sig_atomic_t gTerminalFd = -1;

// Only async-signal-safe calls: unlink, tcsetattr, raise.
void OnEndingSignal(int signal) {
  RemoveTempFilesFromSignalHandler();
  const int fd = gTerminalFd;
  if (fd >= 0) tcsetattr(fd, TCSAFLUSH, &gTerminalSettings);
  // SA_RESETHAND has put the default action back: the raised signal ends
  // the process once this handler returns, with the signal's status.
  raise(signal);
}

}  // namespace

void InstallEndingSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  ending.sa_flags = SA_RESETHAND;
  sigemptyset(&ending.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&ending.sa_mask, signal);
  for (const int signal : kEndingSignals) sigaction(signal, &ending, nullptr);
}

void RestoreTerminalOnSignal(int fd, const termios& settings) {
  gTerminalSettings = settings;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gTerminalFd = fd;
}

void ForgetTerminal() { gTerminalFd = -1; }

/*
 * Runs a callable in a forked child and reports its exit code and how much its peak resident
 * memory grew, read from /proc/self/status. The child notes VmRSS, resets the peak, runs the work,
 * and writes VmHWM minus that starting value over a pipe as one long. The parent reads that value
 * and then reaps the child. A figure that cannot be obtained stays -1.
 */
#include "support/PeakMemory.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "support/Sanitizers.h"

namespace {

// A "Vm...:   1234 kB" line of /proc/self/status, in KiB; -1 when missing.
long StatusKiB(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long value = -1;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    // The name must be followed directly by ':', so a longer field that merely starts the same way
    // does not match; strtol skips the spaces and stops at " kB".
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      value = std::strtol(line + length + 1, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return value;
}

// Resets the peak resident size (VmHWM) to the present one.
bool ResetPeak() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return false;
  const bool done = write(fd, "5", 1) == 1;
  close(fd);
  return done;
}

}  // namespace

bool MemoryIsMeasured() { return !kUnderAddressSanitizer; }

TChildRun RunMeasured(const std::function<int()>& work) {
  int report[2];
  TChildRun run;
  if (pipe(report) != 0) return run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    close(report[0]);
    long growth = -1;
    int code = 1;
    const long before = StatusKiB("VmRSS");
    const bool reset = ResetPeak();
    try {
      code = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "measured work failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "measured work failed\n");
    }
    // Growth is computed only when both the reset and the first reading succeeded; otherwise -1 is
    // sent.
    if (reset && before >= 0) growth = StatusKiB("VmHWM") - before;
    (void)!write(report[1], &growth, sizeof growth);
    // _exit skips the exit handlers and static destructors inherited from the test process, so
    // stdio buffers are flushed by hand first.
    std::fflush(nullptr);
    _exit(code);
  }
  close(report[1]);
  long growth = -1;
  // A short read, for instance when the child died before writing, leaves PeakGrowthKiB at -1.
  if (read(report[0], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth)) run.PeakGrowthKiB = growth;
  close(report[0]);
  int status = 0;
  // Only a normal exit sets ExitCode; a child ended by a signal keeps -1.
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
  return run;
}

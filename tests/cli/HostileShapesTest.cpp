// The built program on messages shaped to make reception cost the most: each
// shape of the table read from a file (open) and over a scripted server
// (show), with the outcome docs/LIMITS.md gives and the program's peak
// resident memory, as the kernel counts it for the finished child, within
// the shape's budget.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/cli/CliTexts.h"
#include "cli/CliRun.h"
#include "support/HostileShapes.h"
#include "support/Sanitizers.h"
#include "support/ScriptedPop3Server.h"

using namespace pop3script;

namespace {

// Under a sanitizer memory is not the program's own and the shapes shrink:
// only the outcome is checked there.
constexpr bool kMeasureMemory = !kUnderAddressSanitizer;
constexpr int kShapeDivisor = kUnderAddressSanitizer ? 4 : 1;

constexpr int kWaitMs = 60000;  // bound of the wait for one run

struct TRun {
  int Status = -1;          // exit status, -1 when it did not end by itself
  std::int64_t PeakKiB = 0;
};

constexpr const char* kMeasureFlag = "--measure-peak";

// The kernel keeps a process's peak across exec, so a child forked from this
// (large) test process would count the test's memory too. The child
// therefore starts this program afresh as "SELF --measure-peak RESULT OUT
// PROGRAM ARGS...": before the test framework runs, while still small, it
// runs PROGRAM (standard output into OUT), waits for it and writes "STATUS
// PEAK_KIB" into RESULT.
int MeasureAndExit(int argc, char** argv) {
  const char* result = argv[2];
  const char* out = argv[3];
  const pid_t pid = fork();
  if (pid == 0) {
    const int outFd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(outFd, STDOUT_FILENO);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDERR_FILENO);
    execv(argv[4], argv + 4);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  std::ofstream(result) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " " << usage.ru_maxrss << "\n";
  (void)argc;
  _exit(0);
}

// The arguments of this process, read before main runs.
[[maybe_unused]] const bool kMeasuring = [] {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
  if (args.size() < 5 || args[1] != kMeasureFlag) return false;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  MeasureAndExit(static_cast<int>(args.size()), argv.data());
  return true;
}();

// Runs the program with args, standard output into outPath, bounded in time.
TRun RunMeasured(const std::vector<std::string>& args, const std::string& outPath) {
  const std::string result = outPath + ".peak";
  std::remove(result.c_str());
  // Everything the child needs is made before the fork: a child of a process
  // with threads must not allocate (a lock another thread held stays held).
  std::vector<std::string> all{"/proc/self/exe", kMeasureFlag, result, outPath, MAILREADER_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  TRun run;
  for (int waited = 0; waited < kWaitMs; waited += 10) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::ifstream(result) >> run.Status >> run.PeakKiB;
      return run;
    }
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return run;
}

int Occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

TEST_F(CliTest, HostileShapesStayWithinTheirBudget) {
  const std::string out = home.Path() + "/out";
  for (const THostileShape& shape : HostileShapes(kShapeDivisor)) {
    SCOPED_TRACE(shape.Name);
    const std::string file = home.Path() + "/shape.eml";
    {
      std::ofstream stream(file, std::ios::binary);
      shape.Write(stream);
    }
    ScriptedPop3Server server(
        LoggedInSession({Expect("RETR 1"), Say("+OK\r\n" + ReadWholeFile(file) + ".\r\n")}));
    struct Way {
      const char* name;
      std::vector<std::string> args;
    };
    const Way ways[] = {{"from a file", {"open", file}}, {"over POP3", Against(server.Port(), {"show", "1"})}};
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      // Under the sanitizers the child reads the shape several times slower
      // than the scripted server waits for it; the file way still checks the
      // reading for memory errors there.
      if (!kMeasureMemory && std::string(way.name) == "over POP3") continue;
      const TRun run = RunMeasured(way.args, out);
      ASSERT_EQ(0, run.Status);
      const std::string printed = ReadWholeFile(out);
      EXPECT_EQ(shape.Attachments, Occurrences(printed, "\nAttachment: "));
      EXPECT_EQ(shape.LimitReached ? 1 : 0, Occurrences(printed, CliText::LimitReached));
      if (kMeasureMemory) {
        EXPECT_LE(run.PeakKiB, shape.PeakMiB * 1024) << "peak resident memory in KiB";
      }
      std::cout << "[ peak     ] " << shape.Name << ", " << way.name << ": " << run.PeakKiB / 1024 << " MiB\n";
    }
    if (kMeasureMemory) {
      EXPECT_EQ("", server.Finish());  // under the sanitizers no client came
    }
  }
}

}  // namespace

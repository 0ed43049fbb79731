// The built program when the world ends a command: a full disk, a reader
// that went away, an ending signal in the middle of a download or at the
// password prompt. Each leaves no temporary file and tells the reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "cli/CliRun.h"
#include "support/ScriptedPop3Server.h"

using namespace pop3script;

namespace {

// Waits poll in 10 ms steps, so each one gives up after about 500 tries.
constexpr int kWaitMs = 5000;  // bound of every wait for the child

// Counts regular files at any depth under the folder; the tests use it to check that no temporary
// or half-written file is left.
int FilesIn(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    count += entry.is_regular_file() ? 1 : 0;
  return count;
}

// A message with one attachment of about 300 KB.
std::string BigAttachmentMessage() {
  std::string message = "Subject: big\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                        "--b\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
                        "Content-Transfer-Encoding: base64\r\n\r\n";
  // 5000 base64 lines of 76 characters decode to 5000 × 57 = 285,000 bytes, well past the 64 KB
  // file system used below.
  for (int i = 0; i < 5000; ++i) message += std::string(76, 'A') + "\r\n";
  return message + "--b--\r\n";
}

struct TChild {
  pid_t Pid = -1;
  // Waits (bounded) for the end; the wait status, -1 when it did not end.
  int Wait() {
    // Polls without blocking, so a child that hangs cannot stall the test. After kWaitMs the child
    // is killed with SIGKILL and reaped, so no zombie is left, and -1 is returned.
    for (int waited = 0; waited < kWaitMs; waited += 10) {
      int status = 0;
      if (waitpid(Pid, &status, WNOHANG) == Pid) return status;
      usleep(10000);
    }
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
    return -1;
  }
};

// Starts the program with stdout on outFd and stderr into errPath.
TChild Start(const std::vector<std::string>& args, int outFd, const std::string& errPath) {
  TChild child;
  // In the child, stdin is tied to /dev/null so the program reads nothing from the test's own
  // input, and stderr goes to a truncated file that the test reads afterwards.
  child.Pid = fork();
  if (child.Pid == 0) {
    const rlimit noCore{0, 0};  // SIGQUIT ends it without a core file in the test's folder
    setrlimit(RLIMIT_CORE, &noCore);
    dup2(outFd, STDOUT_FILENO);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, STDERR_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    std::vector<char*> argv{const_cast<char*>(MAILREADER_CLI_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The program path is also passed as argv[0].
    execv(MAILREADER_CLI_PATH, argv.data());
    // _exit leaves at once if exec fails, without running the test process's exit handlers in the
    // child's copy of it.
    _exit(127);
  }
  return child;
}

// Gives -1 when Wait gave up or the child ended by a signal, and the exit code otherwise.
int ExitStatus(int status) { return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Runs the program to its end with stdout into outPath.
int RunToEnd(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
  // Only the child keeps this descriptor open for writing once the parent closes its copy. With
  // "/dev/full" the open succeeds but every write fails with "No space left on device".
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  TChild child = Start(args, out, errPath);
  close(out);
  return ExitStatus(child.Wait());
}

TEST_F(CliTest, AFullDiskFailsTheCommandWithTheReason) {
  const std::string message = BigAttachmentMessage();
  const std::string file = WriteTempFile(home.Path(), message);
  // The raw session expects no QUIT, since the failed write ends the program before it says
  // goodbye; the list session plays through to QUIT.
  ScriptedPop3Server server({LoggedInSession({Expect("RETR 1"), Say("+OK\r\n" + message + ".\r\n")}, false),
                             LoggedInSession({Expect("STAT"), Say("+OK 1 100\r\n"), Expect("LIST"),
                                              Say("+OK\r\n1 100\r\n.\r\n"), Expect("TOP 1 0"),
                                              Say("+OK\r\nSubject: x\r\n\r\n.\r\n")})});
  const std::string err = home.Path() + "/err";
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"raw", Against(server.Port(), {"raw", "1"})},
      {"list", Against(server.Port(), {"list"})},
      {"open", {"open", file}},
      {"open --json", {"--json", "open", file}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each command's output goes to /dev/full, so it must end with status 1 and exactly this one
    // line on standard error.
    EXPECT_EQ(1, RunToEnd(c.args, "/dev/full", err));
    EXPECT_EQ("mailreader-cli: Cannot write the output: No space left on device.\n", ReadWholeFile(err));
  }
  EXPECT_EQ(0, FilesIn(home.Path() + "/tmp"));
  // Finish runs only after every case, because the cases share the one server and its two
  // sessions.
  server.Finish();
}

TEST_F(CliTest, AReaderThatWentAwayEndsTheCommandQuietly) {
  const std::string file = WriteTempFile(home.Path(), BigAttachmentMessage());
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  // With no reader left on the pipe, the child's writes fail with a broken pipe, and the test
  // expects status 1 with nothing written to standard error.
  close(ends[0]);  // nobody reads
  const std::string err = home.Path() + "/err";
  TChild child = Start({"open", file}, ends[1], err);
  // Closing the parent's copy leaves the child as the pipe's only writer.
  close(ends[1]);
  EXPECT_EQ(1, ExitStatus(child.Wait()));
  EXPECT_EQ("", ReadWholeFile(err));
  EXPECT_EQ(0, FilesIn(home.Path() + "/tmp"));
}

// A small file system that fills up (root can mount one; others skip).
class FullFileSystem : public CliTest {
protected:
  void SetUp() override {
    CliTest::SetUp();
    full = home.Path() + "/full";
    std::filesystem::create_directories(full);
    // Mounting needs privileges, so the test is skipped when the mount fails; mounted records that
    // TearDown has something to unmount.
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs";
    mounted = true;
  }
  void TearDown() override {
    // MNT_DETACH detaches the mount even when something in it is still busy.
    if (mounted) umount2(full.c_str(), MNT_DETACH);
    CliTest::TearDown();
  }
  std::string full;
  bool mounted = false;
};

TEST_F(FullFileSystem, NothingHalfWrittenIsLeftOrReportedAsSaved) {
  const std::string message = BigAttachmentMessage();
  const std::string file = WriteTempFile(home.Path(), message);
  ScriptedPop3Server server({LoggedInSession({Expect("RETR 1"), Say("+OK\r\n" + message + ".\r\n")}, false),
                             LoggedInSession({Expect("RETR 1"), Say("+OK\r\n" + message + ".\r\n")})});
  const std::string out = home.Path() + "/out";
  const std::string err = home.Path() + "/err";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string outPath;
    const char* reason;
  };
  const Case cases[] = {
      {"raw", Against(server.Port(), {"raw", "1"}), full + "/raw.eml", "Cannot write the output: No space left on device"},
      {"save", Against(server.Port(), {"save", "1", full + "/into"}), out, "No space left on device"},
      {"extract", {"extract", file, full + "/into"}, out, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(1, RunToEnd(c.args, c.outPath, err));
    EXPECT_NE(std::string::npos, ReadWholeFile(err).find(c.reason)) << ReadWholeFile(err);
    EXPECT_EQ(std::string::npos, ReadWholeFile(out).find("big.bin")) << "not reported as saved";
    // raw.eml was created by RunToEnd's own open, not by the program, so it is removed before
    // counting.
    std::filesystem::remove(full + "/raw.eml");
    EXPECT_EQ(0, FilesIn(full)) << "no half-written file";
    EXPECT_EQ(0, FilesIn(home.Path() + "/tmp"));
  }
  // Decoding into a full temporary folder fails the same way.
  setenv("TMPDIR", full.c_str(), 1);
  // Here the target folder has room but TMPDIR is full, so decoding the attachment itself has to
  // fail.
  EXPECT_EQ(1, RunToEnd({"extract", file, home.Path() + "/into"}, out, err));
  EXPECT_NE(std::string::npos, ReadWholeFile(err).find("No space left on device")) << ReadWholeFile(err);
  EXPECT_EQ(0, FilesIn(full));
  EXPECT_FALSE(std::filesystem::exists(home.Path() + "/into/big.bin"));
  // TMPDIR goes back to the fixture's own temporary folder.
  setenv("TMPDIR", (home.Path() + "/tmp").c_str(), 1);
  server.Finish();
}

TEST_F(CliTest, AnEndingSignalInTheMiddleOfADownloadLeavesNoFile) {
  const std::string message = BigAttachmentMessage();
  const std::string tmp = home.Path() + "/tmp";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    ScriptedPop3Server server(LoggedInSession(
        {Expect("RETR 1"), Say("+OK\r\n" + message.substr(0, message.size() / 2)), AwaitClose()}, false));
    const int out = open("/dev/null", O_WRONLY);
    TChild child = Start(Against(server.Port(), {"show", "1"}), out, home.Path() + "/err");
    close(out);
    // The attachment's file appears once its decoding has begun.
    for (int waited = 0; waited < kWaitMs && FilesIn(tmp) == 0; waited += 10) usleep(10000);
    // One file in tmp shows the download is under way, so the signal arrives mid-download.
    ASSERT_EQ(1, FilesIn(tmp)) << "the download did not start";
    kill(child.Pid, signal);
    const int status = child.Wait();
    // The program must end by the very signal it was sent, not by an exit, and must remove the
    // file first.
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(0, FilesIn(tmp));
    server.Finish();
  }
}

// Reads the terminal until text has come (bounded); whether it came.
bool AwaitOutput(int master, const std::string& text) {
  std::string seen;
  // Waits in poll steps of up to 50 ms and collects everything read, so text split across two
  // reads is still found.
  for (int waited = 0; waited < kWaitMs && seen.find(text) == std::string::npos; waited += 50) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) seen.append(buffer, static_cast<std::size_t>(got));
  }
  return seen.find(text) != std::string::npos;
}

TEST_F(CliTest, CtrlCAtThePasswordPromptGivesTheEchoBack) {
  int master = -1;
  // forkpty gives the child a pseudo terminal as its standard input, output and error, so it
  // treats them as a terminal and prompts for the password.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_NE(-1, pid);
  if (pid == 0) {
    // Only the child drops the password the fixture set, so the program has to ask for it.
    unsetenv("MAILREADER_PASSWORD");
    execl(MAILREADER_CLI_PATH, MAILREADER_CLI_PATH, "--host", "127.0.0.1", "--user", "alice", "count", nullptr);
    _exit(127);
  }
  ASSERT_TRUE(AwaitOutput(master, "Password for alice: "));
  termios settings{};
  // The master end reports the settings the child gave the pseudo terminal.
  ASSERT_EQ(0, tcgetattr(master, &settings));
  EXPECT_EQ(0u, settings.c_lflag & ECHO) << "no echo while the password is typed";
  kill(pid, SIGINT);
  // Wraps the pid so the bounded Wait applies here too.
  TChild child{pid};
  const int status = child.Wait();
  EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  ASSERT_EQ(0, tcgetattr(master, &settings));
  // Even though the program ended by SIGINT, the terminal must have echo turned back on.
  EXPECT_NE(0u, settings.c_lflag & ECHO) << "echo is back";
  close(master);
}

}  // namespace

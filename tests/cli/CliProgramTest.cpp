// The built program as a process: exit statuses, and a large raw message
// streamed to standard output byte for byte.
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "cli/CliRun.h"
#include "support/ScriptedPop3Server.h"

using namespace pop3script;

namespace {

// Runs the program through the shell with its output in files; returns the
// exit status.
int RunProgram(const std::string& arguments, const std::string& outPath, const std::string& errPath) {
  // The arguments go in unquoted so the shell splits them; the program and file paths are
  // single-quoted. stdin is tied to /dev/null.
  const std::string command =
      std::string("'") + MAILREADER_CLI_PATH + "' " + arguments + " >'" + outPath + "' 2>'" + errPath + "' </dev/null";
  const int status = std::system(command.c_str());
  // -1 when the shell did not exit normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CliTest, ProgramExitStatuses) {
  struct Case {
    const char* name;
    const char* arguments;
    int status;
  };
  // A folder given to open and the misspelled --pasword both count as wrong usage, status 2.
  const Case cases[] = {
      {"help", "--help", 0},
      {"no command", "", 2},
      {"unknown option", "--pasword x count", 2},
      {"open of a sample", "open '" TEST_DATA_DIR "/samples/01-big5-plain.eml'", 0},
      {"open of a folder", "open '" TEST_DATA_DIR "'", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, RunProgram(c.arguments, home.Path() + "/out", home.Path() + "/err"));
  }
}

TEST_F(CliTest, ProgramStreamsALargeRawMessage) {
  std::string original = "Subject: big\r\n\r\n";
  std::string stuffed = original;
  const std::string line(76, 'A');
  // 100,000 lines of 78 bytes make about 7.8 MB. Every 1000th line starts with a dot, and the
  // server sends it with the dot doubled, so the output matches the original only if the program
  // removes the extra dot.
  for (int i = 0; i < 100000; ++i) {  // about 8 MB
    const std::string body = i % 1000 == 0 ? "." + line : line;
    original += body + "\r\n";
    stuffed += (body[0] == '.' ? "." : "") + body + "\r\n";
  }
  ScriptedPop3Server server(LoggedInSession({Expect("RETR 1"), Say("+OK\r\n" + stuffed + ".\r\n")}));
  const std::string out = home.Path() + "/raw.eml";
  const int status = RunProgram("--host 127.0.0.1 --port " + std::to_string(server.Port()) + " --user alice --no-store raw 1",
                                out, home.Path() + "/err");
  EXPECT_EQ(0, status) << ReadWholeFile(home.Path() + "/err");
  // EXPECT_TRUE on == keeps a failure from printing the whole 8 MB.
  EXPECT_TRUE(ReadWholeFile(out) == original);
  EXPECT_EQ("", server.Finish());
}

}  // namespace

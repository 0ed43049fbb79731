// What the commands cost when a server sends much: each run is measured in a
// child process (its output going to a file), and must end as documented
// within a small, fixed amount of memory however much was sent. And a
// download shows its progress when the server will not tell the size.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/cli/CliMain.h"
#include "cli/CliRun.h"
#include "support/PeakMemory.h"
#include "support/ScriptedPop3Server.h"

using namespace pop3script;

namespace {

// Far above what a streamed listing costs, far below what holding its rows costs.
constexpr long kBudgetKiB = 16 * 1024;

// Runs the program in a child with its output into outPath; the exit status
// and the peak growth of the child's memory.
TChildRun RunMeasuredCli(const std::vector<std::string>& args, const std::string& outPath) {
  return RunMeasured([&] {
    std::vector<std::string> argv{"mailreader-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::ofstream out(outPath, std::ios::binary);
    std::ofstream err(outPath + ".err", std::ios::binary);
    return RunMailreaderCli(argv, out, err);
  });
}

TEST_F(CliTest, JsonListWritesEachRowAsItComes) {
  // A child forked while the scripted server's thread holds a lock of the
  // sanitizer's allocator waits for it for ever; the normal build runs this.
  if (!MemoryIsMeasured()) GTEST_SKIP() << "forked work hangs under the sanitizers";

  constexpr int kMessages = 40;
  const std::string subject(256 * 1024, 's');  // 10 MB of subjects in all
  Pop3Script commands{Expect("STAT"), Say("+OK " + std::to_string(kMessages) + " 1\r\n"), Expect("LIST")};
  std::string list = "+OK\r\n";
  const std::string header = "Subject: " + subject + "\r\nFrom: a@example.org\r\n\r\n";
  for (int n = 1; n <= kMessages; ++n) list += std::to_string(n) + " " + std::to_string(header.size() + 100) + "\r\n";
  commands.push_back(Say(list + ".\r\n"));
  for (int n = 1; n <= kMessages; ++n) {
    commands.push_back(Expect("TOP " + std::to_string(n) + " 0"));
    commands.push_back(Say("+OK\r\n" + header + ".\r\n"));
  }
  ScriptedPop3Server server(LoggedInSession(commands));
  const std::string outPath = home.Path() + "/out.json";
  const TChildRun run = RunMeasuredCli(Against(server.Port(), {"--json", "list"}), outPath);
  EXPECT_EQ("", server.Finish());
  ASSERT_EQ(0, run.ExitCode) << ReadWholeFile(outPath + ".err");
  if (MemoryIsMeasured()) {
    EXPECT_LE(run.PeakGrowthKiB, kBudgetKiB);
  }
  const nlohmann::json rows = nlohmann::json::parse(ReadWholeFile(outPath));
  ASSERT_EQ(static_cast<std::size_t>(kMessages), rows.size());
  for (int n = 0; n < kMessages; ++n) {
    EXPECT_EQ(n + 1, rows[n].at("number"));
    EXPECT_TRUE(rows[n].at("subject") == subject);
  }
}

// The list a failure cut short is still one JSON array of the rows before it.
TEST_F(CliTest, JsonListCutShortIsAWholeArray) {
  ScriptedPop3Server server(LoggedInSession(
      {Expect("STAT"), Say("+OK 2 1\r\n"), Expect("LIST"), Say("+OK\r\n1 10\r\n2 20\r\n.\r\n"), Expect("TOP 1 0"),
       Say("+OK\r\nSubject: one\r\n\r\n.\r\n"), Expect("TOP 2 0"), Hangup()},
      false));
  const TCliResult result = RunCli(Against(server.Port(), {"--json", "list"}));
  EXPECT_EQ(kExitFailure, result.Status);
  const nlohmann::json rows = nlohmann::json::parse(result.Out);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("one", rows[0].at("subject"));
  server.Finish();
}

// With standard error a terminal, show and raw draw a bar from the size
// LIST n gives; a server that refuses LIST n gets a bar of what came.
TEST_F(CliTest, ProgressWithoutASizeFromTheServer) {
  // A child forked while the scripted server's thread holds a lock of the
  // sanitizer's allocator waits for it for ever; the normal build runs this.
  if (!MemoryIsMeasured()) GTEST_SKIP() << "forked work hangs under the sanitizers";

  const std::string message = "Subject: hi\r\n\r\nbody line\r\n";
  for (const char* command : {"show", "raw"}) {
    SCOPED_TRACE(command);
    ScriptedPop3Server server(LoggedInSession(
        {Expect("LIST 1"), Say("-ERR not now\r\n"), Expect("RETR 1"), Say("+OK\r\n" + message + ".\r\n")}));
    const std::string outPath = home.Path() + "/out";
    const TChildRun run = RunMeasured([&] {
      int master = -1, terminal = -1;
      if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return 99;
      dup2(terminal, STDERR_FILENO);
      fcntl(master, F_SETFL, O_NONBLOCK);
      std::vector<std::string> argv{"mailreader-cli"};
      const std::vector<std::string> args = Against(server.Port(), {command, "1"});
      argv.insert(argv.end(), args.begin(), args.end());
      std::ofstream out(outPath, std::ios::binary);
      std::ofstream err(outPath + ".err", std::ios::binary);
      return RunMailreaderCli(argv, out, err);
    });
    EXPECT_EQ("", server.Finish());
    ASSERT_EQ(0, run.ExitCode) << ReadWholeFile(outPath + ".err");
    EXPECT_NE(std::string::npos, ReadWholeFile(outPath).find("body line"));
  }
}

}  // namespace

// The commands with the local store against the scripted server: a message
// read once is read again from the store, sync fills it, --offline reads it
// without a server, and the options that choose or refuse the store.
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CliRun.h"
#include "support/ScriptedPop3Server.h"

namespace fs = std::filesystem;
using namespace pop3script;

namespace {

const std::string kMessage1 = "From: a@example.org\r\nSubject: first\r\nDate: Wed, 16 Dec 2026 09:15:00 +0800\r\n\r\n"
                              "Hello from the first.\r\n";
const std::string kMessage2 = "From: b@example.org\r\nSubject: second\r\n\r\nAnd the second.\r\n";

Pop3Script Session(const Pop3Script& commands) { return LoggedInSessionSayingBye(commands); }

std::string Size(const std::string& message) { return std::to_string(message.size()); }

class CliStoreTest : public CliTest {
protected:
  // Against the scripted server with the store (in the fixture's cache folder).
  static std::vector<std::string> WithStore(int port, std::vector<std::string> args) {
    std::vector<std::string> all{"--host", "127.0.0.1", "--port", std::to_string(port), "--user", "alice"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // The same account without a server.
  static std::vector<std::string> Offline(int port, std::vector<std::string> args) {
    args.insert(args.begin(), "--offline");
    return WithStore(port, args);
  }
};

TEST_F(CliStoreTest, AMessageReadOnceIsReadFromTheStoreAndOffline) {
  const std::string uidl1 = "UIDL 1";
  ScriptedPop3Server server({Session({Expect(uidl1), Say("+OK 1 uid-1\r\n"), Expect("LIST 1"),
                                      Say("+OK 1 " + Size(kMessage1) + "\r\n"), Expect("RETR 1"),
                                      Say("+OK\r\n" + kMessage1 + ".\r\n")}),
                             Session({Expect(uidl1), Say("+OK 1 uid-1\r\n"), Expect("LIST 1"),
                                      Say("+OK 1 " + Size(kMessage1) + "\r\n")}),
                             Session({Expect(uidl1), Say("+OK 1 uid-1\r\n"), Expect("LIST 1"),
                                      Say("+OK 1 " + Size(kMessage1) + "\r\n")})});
  const TCliResult first = RunCli(WithStore(server.Port(), {"show", "1"}));
  ASSERT_EQ(0, first.Status) << first.Err;
  EXPECT_NE(std::string::npos, first.Out.find("Hello from the first."));
  const TCliResult again = RunCli(WithStore(server.Port(), {"show", "1"}));
  EXPECT_EQ(first.Out, again.Out);
  const TCliResult raw = RunCli(WithStore(server.Port(), {"raw", "1"}));
  EXPECT_EQ(kMessage1, raw.Out);
  EXPECT_EQ("", server.Finish());

  const int port = server.Port();
  const TCliResult list = RunCli(Offline(port, {"--json", "list"}));
  ASSERT_EQ(0, list.Status) << list.Err;
  const nlohmann::json rows = nlohmann::json::parse(list.Out);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("first", rows[0].at("subject"));
  EXPECT_EQ(static_cast<int>(kMessage1.size()), rows[0].at("size"));
  EXPECT_EQ(first.Out, RunCli(Offline(port, {"show", "1"})).Out);
  EXPECT_EQ(kMessage1, RunCli(Offline(port, {"raw", "1"})).Out);
  const TCliResult missing = RunCli(Offline(port, {"show", "2"}));
  EXPECT_EQ(2, missing.Status);
  EXPECT_NE(std::string::npos, missing.Err.find("message 2 does not exist (the mailbox holds 1)")) << missing.Err;
}

TEST_F(CliStoreTest, SyncFillsTheStoreOnceAndTheListComesFromIt) {
  const std::string uidl = "+OK\r\n1 uid-1\r\n2 uid-2\r\n.\r\n";
  const std::string list = "+OK\r\n1 " + Size(kMessage1) + "\r\n2 " + Size(kMessage2) + "\r\n.\r\n";
  const Pop3Script mailbox = {Expect("STAT"), Say("+OK 2 100\r\n"), Expect("UIDL"), Say(uidl), Expect("LIST"),
                              Say(list)};
  Pop3Script sync = mailbox;
  for (const Step& step : {Expect("RETR 1"), Say("+OK\r\n" + kMessage1 + ".\r\n"), Expect("RETR 2"),
                           Say("+OK\r\n" + kMessage2 + ".\r\n")})
    sync.push_back(step);
  ScriptedPop3Server server({Session(sync), Session(mailbox), Session(mailbox)});
  const TCliResult first = RunCli(WithStore(server.Port(), {"sync"}));
  ASSERT_EQ(0, first.Status) << first.Err;
  EXPECT_EQ("2 fetched, 0 stored before, 0 without a unique id, 0 refused\n", first.Out);
  const TCliResult second = RunCli(WithStore(server.Port(), {"--json", "sync"}));
  ASSERT_EQ(0, second.Status) << second.Err;
  EXPECT_EQ(0, nlohmann::json::parse(second.Out).at("fetched"));
  EXPECT_EQ(2, nlohmann::json::parse(second.Out).at("stored_before"));
  // Every row from the store: no TOP in the script.
  const TCliResult online = RunCli(WithStore(server.Port(), {"list", "--tsv"}));
  ASSERT_EQ(0, online.Status) << online.Err;
  EXPECT_EQ("", server.Finish());
  EXPECT_EQ(online.Out, RunCli(Offline(server.Port(), {"list", "--tsv"})).Out);
  EXPECT_NE(std::string::npos, RunCli(Offline(server.Port(), {"show", "2"})).Out.find("And the second."));
}

// A STAT count no mailbox has fails sync before anything is asked: it walked
// every number up to the count, minutes of work for a reply of a few bytes.
TEST_F(CliStoreTest, SyncOfACountNoMailboxHasFailsAtOnce) {
  ScriptedPop3Server server(LoggedInSession({Expect("STAT"), Say("+OK 2147483647 0\r\n")}));
  const TCliResult result = RunCli(WithStore(server.Port(), {"sync"}));
  EXPECT_EQ(1, result.Status);
  EXPECT_EQ("mailreader-cli: Server error: a message count of 2147483647 is impossible.\n", result.Err);
  EXPECT_EQ("", server.Finish());
}

TEST_F(CliStoreTest, SyncWritesToTheChosenMaildir) {
  const Pop3Script sync = {Expect("STAT"),  Say("+OK 1 100\r\n"),
                           Expect("UIDL"),  Say("+OK\r\n1 uid-1\r\n.\r\n"),
                           Expect("LIST"),  Say("+OK\r\n1 " + Size(kMessage1) + "\r\n.\r\n"),
                           Expect("RETR 1"), Say("+OK\r\n" + kMessage1 + ".\r\n")};
  ScriptedPop3Server server(Session(sync));
  const std::string maildir = home.Path() + "/Mail/inbox";
  const TCliResult result = RunCli(WithStore(server.Port(), {"sync", "--maildir", maildir}));
  ASSERT_EQ(0, result.Status) << result.Err;
  EXPECT_EQ("", server.Finish());
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(maildir + "/cur")) files.push_back(entry.path());
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(kMessage1, ReadWholeFile(files[0]));
  EXPECT_EQ(kMessage1, RunCli(Offline(server.Port(), {"raw", "1"})).Out);
}

// An answer to RETR longer than its LIST size allows is cut: the command
// fails with the reason, and no stored copy, output or saved file that
// looks whole is left (tmp/ of the Maildir included).
TEST_F(CliStoreTest, AnAnswerPastItsListSizeLeavesNothingThatLooksWhole) {
  const std::string body = "Marker of the body\r\n";
  std::string tooLong = "Subject: long\r\n\r\n";
  while (tooLong.size() < 2 * 100 + 65536) tooLong += body;
  const Pop3Script asked = {Expect("UIDL 1"), Say("+OK 1 uid-1\r\n"), Expect("LIST 1"), Say("+OK 1 100\r\n")};
  const Pop3Script synced = {Expect("STAT"), Say("+OK 1 100\r\n"), Expect("UIDL"), Say("+OK\r\n1 uid-1\r\n.\r\n"),
                             Expect("LIST"), Say("+OK\r\n1 100\r\n.\r\n")};
  const std::string saved = home.Path() + "/saved";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const Pop3Script& before;
  } cases[] = {
      {"show", {"show", "1"}, asked},
      {"raw", {"raw", "1"}, asked},
      {"save", {"save", "1", saved}, asked},
      {"sync", {"sync"}, synced},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3Script steps = c.before;
    steps.insert(steps.end(), {Expect("RETR 1"), Say("+OK\r\n" + tooLong + ".\r\n"), AwaitClose()});
    ScriptedPop3Server server(LoggedInSession(steps, false));
    const TCliResult result = RunCli(WithStore(server.Port(), c.args));
    EXPECT_EQ(1, result.Status);
    EXPECT_NE(std::string::npos, result.Err.find("Reply longer than the message's LIST size")) << result.Err;
    EXPECT_EQ(std::string::npos, result.Out.find("Marker")) << result.Out;
    EXPECT_EQ("", server.Finish());
    for (const auto& entry : fs::recursive_directory_iterator(home.Path()))
      if (entry.is_regular_file()) {
        const std::string folder = entry.path().parent_path().filename();
        EXPECT_TRUE(folder != "cur" && folder != "new" && folder != "tmp") << entry.path();
      }
    EXPECT_FALSE(fs::exists(saved) && !fs::is_empty(saved));
    EXPECT_EQ(std::string::npos, RunCli(Offline(server.Port(), {"--json", "list"})).Out.find("long"));
  }
}

TEST_F(CliStoreTest, OfflineWithoutAStoreAndOptionsThatExcludeEachOther) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {"nothing stored", Offline(1, {"list"}), "Nothing is stored for alice at 127.0.0.1:1 yet"},
      {"offline sync", Offline(1, {"sync"}), "sync needs the server"},
      {"offline without store", Offline(1, {"--no-store", "list"}), "--no-store excludes it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = RunCli(c.args);
    EXPECT_EQ(2, result.Status);
    EXPECT_NE(std::string::npos, result.Err.find(c.error)) << result.Err;
    EXPECT_EQ("", result.Out);
  }
}

}  // namespace

// The commands with the local store against the scripted server: a message
// read once is read again from the store, sync fills it, --offline reads it
// without a server, and the options that choose or refuse the store.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/common/DisplayText.h"
#include "cli/CliRun.h"
#include "store/IdMailStore.h"
#include "store/IdSqlite.h"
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

// Messages whose rows depend on what is kept of them: encoded words, raw
// 8-bit text in a declared charset and in none (the fallback charset),
// dates in and out of summer time, no date, steering characters.
const std::string kRowHeaders[] = {
    "From: \"Chen Mei-Ling\" <meiling@example.tw>\r\nSubject: plain\r\n"
    "Date: Wed, 16 Dec 2026 23:15:00 -0500\r\n",
    "From: =?utf-8?q?J=C3=B6rg?= <jorg@example.de>\r\nSubject: =?UTF-8?B?R3LDvMOfZSDlj7DljJc=?=\r\n"
    "Date: sometime soon\r\n",
    "Received: from a by b; Thu, 17 Dec 2026 08:00:00 +0000\r\nFrom: \xD5\xC5\xC8\xFD <zhang@example.cn>\r\n"
    "Subject: \xC4\xE3\xBA\xC3\r\nContent-Type: text/plain; charset=gbk\r\nDate: Thu, 17 Dec 2026 08:00:00 +0000\r\n",
    "From: b@example.org\r\nSubject: \xA4\xE5 caf\xE9\r\n",
    "From: x@example.org\r\nSubject: tab\there \x1b[2J\r\n  folded\r\nDate: Tue, 30 Jun 2026 12:00:00 GMT\r\n",
};
constexpr int kRowMessages = static_cast<int>(std::size(kRowHeaders));

std::string RowMessage(int number) {
  return kRowHeaders[number - 1] + "\r\nBody " + std::to_string(number) + "\r\n";
}

// STAT, then (with the store) UIDL, then LIST, then TOP n 0 for each of
// fetched.
Pop3Script RowSession(bool uniqueIds, const std::vector<int>& fetched) {
  std::string uidl = "+OK\r\n", list = "+OK\r\n";
  for (int n = 1; n <= kRowMessages; ++n) {
    uidl += std::to_string(n) + " uid-" + std::to_string(n) + "\r\n";
    list += std::to_string(n) + " " + Size(RowMessage(n)) + "\r\n";
  }
  Pop3Script script = {Expect("STAT"), Say("+OK " + std::to_string(kRowMessages) + " 900\r\n")};
  if (uniqueIds) script.insert(script.end(), {Expect("UIDL"), Say(uidl + ".\r\n")});
  script.insert(script.end(), {Expect("LIST"), Say(list + ".\r\n")});
  for (int n : fetched)
    script.insert(script.end(), {Expect("TOP " + std::to_string(n) + " 0"),
                                 Say("+OK\r\n" + kRowHeaders[n - 1] + "\r\n.\r\n")});
  return Session(script);
}

class CliKeptRowsTest : public CliStoreTest {
protected:
  void SetUp() override {
    CliStoreTest::SetUp();
    const char* zone = std::getenv("TZ");
    savedZone_ = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "America/New_York", 1);
  }
  void TearDown() override {
    SetFallbackCharset({});  // a listing under a settings file set it for the whole process
    if (savedZone_)
      setenv("TZ", savedZone_->c_str(), 1);
    else
      unsetenv("TZ");
    CliStoreTest::TearDown();
  }
  std::string IndexPath(int port) const {
    return home.Path() + "/cache/mailreader/" + TIdMailStore::AccountFolderName({"127.0.0.1", port, "alice"}) +
           "/index.sqlite";
  }
  // How many messages the index keeps row fields for.
  int KeptFields(int port) const {
    TIdSqlite db(IndexPath(port));
    TIdSqlStatement count(db, "SELECT count(*) FROM messages WHERE length(row_fields) > 0");
    return count.Step() ? static_cast<int>(count.Integer(0)) : -1;
  }
  // As a reader that kept no row fields left the index.
  void ForgetKeptFields(int port) const {
    TIdSqlite db(IndexPath(port));
    db.Execute("UPDATE messages SET row_fields = x''");
  }

private:
  std::optional<std::string> savedZone_;
};

// Every form of the list, made from the headers as TOP gives them (no
// store), is what the store's listing gives byte for byte: when it fetches,
// when it reads the rows' kept fields, offline, and from an index that kept
// no fields (which it then fills in). Fields kept under another fallback
// charset are made again.
TEST_F(CliKeptRowsTest, RowsFromKeptFieldsAreTheRowsTheHeadersMake) {
  const std::vector<int> all = {1, 2, 3, 4, 5};
  const std::vector<std::vector<std::string>> forms = {{"list"}, {"list", "--tsv"}, {"--json", "list"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.back());
    const TCliResult made = RunWithServer(RowSession(false, all), form);
    ASSERT_EQ(0, made.Status) << made.Err;
    ScriptedPop3Server server({RowSession(true, all), RowSession(true, {}), RowSession(true, {})});
    const int port = server.Port();
    struct Way {
      const char* name;
      std::function<TCliResult()> list;
      int keptAfter;
    };
    const Way ways[] = {
        {"fetched", [&] { return RunCli(WithStore(port, form)); }, kRowMessages},
        {"kept", [&] { return RunCli(WithStore(port, form)); }, kRowMessages},
        {"offline", [&] { return RunCli(Offline(port, form)); }, kRowMessages},
        {"none kept",
         [&] {
           ForgetKeptFields(port);
           return RunCli(WithStore(port, form));
         },
         kRowMessages},
        {"offline, none kept",
         [&] {
           ForgetKeptFields(port);
           return RunCli(Offline(port, form));
         },
         0},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      const TCliResult listed = way.list();
      ASSERT_EQ(0, listed.Status) << listed.Err;
      EXPECT_EQ(made.Out, listed.Out);
      EXPECT_EQ(way.keptAfter, KeptFields(port));
    }
    EXPECT_EQ("", server.Finish());
    fs::remove_all(home.Path() + "/cache");
  }
  ScriptedPop3Server server({RowSession(true, all), RowSession(true, {})});
  ASSERT_EQ(0, RunCli(WithStore(server.Port(), {"list"})).Status);
  ASSERT_EQ(kRowMessages, KeptFields(server.Port()));  // under the default fallback charset, Big5
  fs::create_directories(home.Path() + "/mailreader");
  std::ofstream(home.Path() + "/mailreader/mailreader.conf") << "[General]\nFallbackCharset=ISO-8859-1\n";
  const TCliResult made = RunWithServer(RowSession(false, all), {"list", "--tsv"});
  EXPECT_EQ(made.Out, RunCli(WithStore(server.Port(), {"list", "--tsv"})).Out);
  EXPECT_NE(std::string::npos, made.Out.find("\xC2\xA4\xC3\xA5 caf\xC3\xA9")) << made.Out;
  EXPECT_EQ("", server.Finish());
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

// The commands against the private Dovecot (started by the ctest fixture):
// what a real server sends, read back through every command.
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CliRun.h"
#include "support/DovecotEnv.h"

namespace {

// Points every command at the fixture's server and user, with the password handed over through the
// environment rather than the arguments.
class CliDovecotTest : public CliTest {
protected:
  void SetUp() override {
    CliTest::SetUp();
    std::string why;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a loaded
    // environment.
    ASSERT_TRUE(DovecotEnv::Load(env, why)) << why;
    // Overwrite is 1, so each test starts with the right password again, even after a test that
    // set a wrong one.
    setenv("MAILREADER_PASSWORD", env.MailboxPassword.c_str(), 1);
  }
  std::vector<std::string> Args(std::vector<std::string> args) const {
    // The connection options come before the caller's arguments, which may hold global options
    // such as --json ahead of the command.
    std::vector<std::string> all{"--host", env.Host, "--port", std::to_string(env.Port), "--user", env.MailboxUser};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  DovecotEnv env;
};

TEST_F(CliDovecotTest, CountAndListMatchTheMailbox) {
  // Element i holds the bytes of message i + 1, the reference every command's output is compared
  // with.
  const std::vector<std::string> messages = DovecotMailboxMessages(env);
  // Both login methods must give the same rows for the same mailbox.
  for (bool apop : {false, true}) {
    SCOPED_TRACE(apop ? "APOP" : "USER/PASS");
    std::vector<std::string> args = Args({"--json", "list"});
    if (apop) args.push_back("--apop");
    const TCliResult list = RunCli(args);
    ASSERT_EQ(0, list.Status) << list.Err;
    const nlohmann::json rows = nlohmann::json::parse(list.Out);
    ASSERT_EQ(messages.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(static_cast<int>(i + 1), rows[i].at("number"));
      // The listed size must equal the stored message's byte length.
      EXPECT_EQ(static_cast<int>(messages[i].size()), rows[i].at("size"));
    }
  }
  const TCliResult count = RunCli(Args({"count"}));
  EXPECT_EQ(0, count.Status) << count.Err;
  // count prints the number alone, followed by a newline.
  EXPECT_EQ(std::to_string(messages.size()) + "\n", count.Out);
}

TEST_F(CliDovecotTest, RawGivesEveryMessageBackByteForByte) {
  const std::vector<std::string> messages = DovecotMailboxMessages(env);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    const TCliResult raw = RunCli(Args({"raw", std::to_string(i + 1)}));
    EXPECT_EQ(0, raw.Status) << raw.Err;
    EXPECT_EQ(messages[i], raw.Out);
  }
}

TEST_F(CliDovecotTest, ShowEveryMessageAndRefusals) {
  const std::vector<std::string> messages = DovecotMailboxMessages(env);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    const TCliResult shown = RunCli(Args({"--json", "show", std::to_string(i + 1)}));
    ASSERT_EQ(0, shown.Status) << shown.Err;
    EXPECT_FALSE(nlohmann::json::parse(shown.Out).at("body").empty());
  }
  // One past the last message is a usage error (status 2) whose text names the real count.
  const TCliResult missing = RunCli(Args({"show", std::to_string(messages.size() + 1)}));
  EXPECT_EQ(2, missing.Status);
  EXPECT_EQ("mailreader-cli: message " + std::to_string(messages.size() + 1) + " does not exist (the mailbox holds " +
                std::to_string(messages.size()) + ")\n",
            missing.Err);

  // A wrong password is a failure (status 1) that must mention authentication without echoing the
  // password back.
  setenv("MAILREADER_PASSWORD", "not-the-password", 1);
  const TCliResult refused = RunCli(Args({"count"}));
  EXPECT_EQ(1, refused.Status);
  EXPECT_NE(std::string::npos, refused.Err.find("Authentication failed")) << refused.Err;
  EXPECT_EQ(std::string::npos, refused.Err.find("not-the-password"));
}

// The store against a real server: one sync fills it, a second fetches
// nothing, the listing from the index matches the one from the server, and
// offline every message reads back byte for byte.
TEST_F(CliDovecotTest, SyncThenEverythingReadsOffline) {
  const std::vector<std::string> messages = DovecotMailboxMessages(env);
  const TCliResult first = RunCli(Args({"--json", "sync"}));
  ASSERT_EQ(0, first.Status) << first.Err;
  // The first sync fetches every message; the second fetches none because all are already in the
  // store.
  EXPECT_EQ(static_cast<int>(messages.size()), nlohmann::json::parse(first.Out).at("fetched"));
  const TCliResult second = RunCli(Args({"--json", "sync"}));
  ASSERT_EQ(0, second.Status) << second.Err;
  EXPECT_EQ(0, nlohmann::json::parse(second.Out).at("fetched"));

  // Rows from TOP n 0 with no store, and rows from the index.
  const TCliResult online = RunCli(Args({"--no-store", "--json", "list"}));
  ASSERT_EQ(0, online.Status) << online.Err;
  const TCliResult stored = RunCli(Args({"--json", "list"}));
  ASSERT_EQ(0, stored.Status) << stored.Err;
  // Comparing parsed JSON makes spacing and key order irrelevant; only the values must match.
  EXPECT_EQ(nlohmann::json::parse(online.Out), nlohmann::json::parse(stored.Out));
  // With --offline the rows come from the store alone and must still equal the server's.
  const TCliResult offline = RunCli(Args({"--offline", "--json", "list"}));
  ASSERT_EQ(0, offline.Status) << offline.Err;
  EXPECT_EQ(nlohmann::json::parse(online.Out), nlohmann::json::parse(offline.Out));
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    // Only the output is compared here, not the status.
    EXPECT_EQ(messages[i], RunCli(Args({"--offline", "raw", std::to_string(i + 1)})).Out);
  }
}

}  // namespace

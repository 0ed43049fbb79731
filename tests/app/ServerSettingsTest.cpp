#include "app/ServerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Saves the stored settings and the environment of one test, and puts them back.
class ServerSettingsTest : public testing::Test {
protected:
  void SetUp() override { saved_ = LoadStoredServerSettings(); }
  void TearDown() override {
    SaveServerSettings(saved_);
    for (const char* name : {"MAILREADER_HOST", "MAILREADER_PORT", "MAILREADER_USER", "MAILREADER_PASSWORD"})
      unsetenv(name);
  }

private:
  TServerSettings saved_;
};

TEST_F(ServerSettingsTest, StoredHostAndUserWithEnvironmentOverrides) {
  SaveServerSettings({"pop.example.org", "alice", 2110});
  TServerSettings stored = LoadStoredServerSettings();
  EXPECT_EQ(stored.Host, "pop.example.org");
  EXPECT_EQ(stored.Username, "alice");
  EXPECT_EQ(stored.Port, 110);  // the port is never stored

  const struct {
    const char* name;
    const char* host;
    const char* user;
    const char* port;
    TServerSettings expected;
  } cases[] = {
      {"no overrides", nullptr, nullptr, nullptr, {"pop.example.org", "alice", 110}},
      {"all overrides", "127.0.0.1", "bob", "2110", {"127.0.0.1", "bob", 2110}},
      {"port not a number", nullptr, nullptr, "pop3", {"pop.example.org", "alice", 110}},
      {"port out of range", nullptr, nullptr, "70000", {"pop.example.org", "alice", 110}},
      {"port zero", nullptr, nullptr, "0", {"pop.example.org", "alice", 110}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto put = [](const char* name, const char* value) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    };
    put("MAILREADER_HOST", c.host);
    put("MAILREADER_USER", c.user);
    put("MAILREADER_PORT", c.port);
    const TServerSettings settings = LoadServerSettings();
    EXPECT_EQ(settings.Host, c.expected.Host);
    EXPECT_EQ(settings.Username, c.expected.Username);
    EXPECT_EQ(settings.Port, c.expected.Port);
  }
}

TEST_F(ServerSettingsTest, PasswordOnlyFromTheEnvironment) {
  unsetenv("MAILREADER_PASSWORD");
  EXPECT_FALSE(PasswordFromEnvironment().has_value());
  setenv("MAILREADER_PASSWORD", "s3cret", 1);
  EXPECT_EQ(PasswordFromEnvironment(), "s3cret");
}

}  // namespace

/*
 * Tests how server settings are stored in QSettings, loaded, overridden from the environment and
 * applied to the POP3 client, along with the TLS mode words, port proposals and the fallback
 * charset for undeclared 8-bit text. The fixture unsets every override variable before and after
 * each test, so each case sees only the environment it sets itself.
 */
#include "app/ServerSettings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <cstdlib>

#include "StoredSettings.h"
#include "app/common/DisplayText.h"

namespace {

// Every override variable the tests touch; ClearOverrides unsets all of them so none leaks from
// one test into the next.
constexpr const char* kOverrides[] = {"MAILREADER_HOST", "MAILREADER_PORT",    "MAILREADER_USER",
                                      "MAILREADER_TLS",  "MAILREADER_CA_FILE", "MAILREADER_PASSWORD"};

// A null value removes the variable, so a null column in a case table means that override is
// absent; any other value, even an empty one, replaces the old value.
void PutEnvironment(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// Keeps the stored settings and clears the environment of one test.
class ServerSettingsTest : public testing::Test {
protected:
  void SetUp() override { ClearOverrides(); }
  void TearDown() override { ClearOverrides(); }

private:
  static void ClearOverrides() {
    for (const char* name : kOverrides) unsetenv(name);
  }
  TStoredSettingsKeeper keeper_;
};

// Each case must load back unchanged both from the store alone and through LoadServerSettings,
// which can equal it only because SetUp removed every override.
TEST_F(ServerSettingsTest, EverySettingSurvivesTheSettingsFile) {
  const TServerSettings cases[] = {
      {"pop.example.org", "alice", 995, TIdTLSMode::Implicit, "/etc/ssl/our-ca.pem", false},
      {"mail.example.org", "bob", 110, TIdTLSMode::Stls, "", true},
      {"127.0.0.1", "carol", 2110, TIdTLSMode::None, "", true},
  };
  for (const TServerSettings& settings : cases) {
    SCOPED_TRACE(settings.Host);
    SaveServerSettings(settings);
    EXPECT_EQ(LoadStoredServerSettings(), settings);
    EXPECT_EQ(LoadServerSettings(), settings);  // no overrides set
  }
}

// An empty store gives these defaults, and a non-numeric port or an unknown TLS word leaves its
// field at the default. With port 70000 and IMPLICIT stored, the mode is taken but the port falls
// back to 110, not 995.
TEST_F(ServerSettingsTest, NothingOrNonsenseStoredGivesPort110WithoutTLS) {
  const TServerSettings defaults{"", "", 110, TIdTLSMode::None, "", true};
  QSettings store("mailreader", "mailreader");
  store.clear();
  store.sync();
  EXPECT_EQ(LoadStoredServerSettings(), defaults);

  store.setValue("ServerPort", "pop3");
  store.setValue("ServerTLS", "ssl");
  store.sync();
  EXPECT_EQ(LoadStoredServerSettings(), defaults);
  store.setValue("ServerPort", 70000);
  store.setValue("ServerTLS", "IMPLICIT");  // the word in any letter case
  store.sync();
  EXPECT_EQ(LoadStoredServerSettings().Port, 110);
  EXPECT_EQ(LoadStoredServerSettings().TLS, TIdTLSMode::Implicit);
}

// With no declared charset ({}), byte E9 is read as ISO-8859-1 é and comes out as UTF-8 C3 A9; the
// stored charset takes effect only after ApplyStoredDisplaySettings, and removing it restores
// BIG5.
TEST_F(ServerSettingsTest, FallbackCharsetForUndeclared8BitText) {
  QSettings store("mailreader", "mailreader");
  store.setValue("FallbackCharset", "ISO-8859-1");
  store.sync();
  ApplyStoredDisplaySettings();
  EXPECT_EQ(FallbackCharset(), "ISO-8859-1");
  EXPECT_EQ(TextToUtf8("caf\xE9", {}), "caf\xC3\xA9");
  store.remove("FallbackCharset");
  store.sync();
  ApplyStoredDisplaySettings();
  EXPECT_EQ(FallbackCharset(), "BIG5");
}

// Each case sets or removes all five overrides, so nothing from the previous case carries over; an
// invalid port (non-numeric, 0 or 70000) or an unknown TLS word leaves that stored field in place.
TEST_F(ServerSettingsTest, EnvironmentOverridesTheStoredSettings) {
  const TServerSettings stored{"pop.example.org", "alice", 110, TIdTLSMode::None, "/stored/ca.pem", true};
  SaveServerSettings(stored);

  const struct {
    const char* name;
    const char* host;
    const char* user;
    const char* port;
    const char* tls;
    const char* caFile;
    TServerSettings expected;
  } cases[] = {
      {"no overrides", nullptr, nullptr, nullptr, nullptr, nullptr, stored},
      {"all overrides", "127.0.0.1", "bob", "2110", "stls", "/tmp/ca.pem",
       {"127.0.0.1", "bob", 2110, TIdTLSMode::Stls, "/tmp/ca.pem", true}},
      {"port not a number", nullptr, nullptr, "pop3", nullptr, nullptr, stored},
      {"port out of range", nullptr, nullptr, "70000", nullptr, nullptr, stored},
      {"port zero", nullptr, nullptr, "0", nullptr, nullptr, stored},
      {"unknown TLS word", nullptr, nullptr, nullptr, "ssl", nullptr, stored},
      {"implicit TLS moves the usual port", nullptr, nullptr, nullptr, "implicit", nullptr,
       {"pop.example.org", "alice", 995, TIdTLSMode::Implicit, "/stored/ca.pem", true}},
      {"implicit TLS with a port given", nullptr, nullptr, "1995", "Implicit", nullptr,
       {"pop.example.org", "alice", 1995, TIdTLSMode::Implicit, "/stored/ca.pem", true}},
      {"empty CA file: the system's store", nullptr, nullptr, nullptr, "stls", "",
       {"pop.example.org", "alice", 110, TIdTLSMode::Stls, "", true}},
  };
  // Implicit TLS without a port override moves the stored 110 to 995, while a given 1995 wins; an
  // empty CA file override still replaces the stored path. VerifyPeer has no override and stays
  // true.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutEnvironment("MAILREADER_HOST", c.host);
    PutEnvironment("MAILREADER_USER", c.user);
    PutEnvironment("MAILREADER_PORT", c.port);
    PutEnvironment("MAILREADER_TLS", c.tls);
    PutEnvironment("MAILREADER_CA_FILE", c.caFile);
    EXPECT_EQ(LoadServerSettings(), c.expected);
  }
  EXPECT_EQ(LoadStoredServerSettings(), stored);  // overrides are never stored
}

TEST_F(ServerSettingsTest, PasswordOnlyFromTheEnvironment) {
  unsetenv("MAILREADER_PASSWORD");
  EXPECT_FALSE(PasswordFromEnvironment().has_value());
  setenv("MAILREADER_PASSWORD", "s3cret", 1);
  EXPECT_EQ(PasswordFromEnvironment(), "s3cret");
}

// Mode words round-trip in lower case, and near misses such as a trailing space or starttls are
// rejected. ProposedPort swaps only the usual ports: implicit from 110 gives 995, the other modes
// from 995 give 110, and any other port stays.
TEST(ServerSettings, TLSModeWordsAndPortProposals) {
  const struct {
    TIdTLSMode mode;
    const char* word;
  } words[] = {{TIdTLSMode::None, "none"}, {TIdTLSMode::Stls, "stls"}, {TIdTLSMode::Implicit, "implicit"}};
  for (const auto& w : words) {
    SCOPED_TRACE(w.word);
    EXPECT_EQ(TLSModeName(w.mode), w.word);
    EXPECT_EQ(TLSModeFromName(w.word), w.mode);
  }
  for (const char* unknown : {"", "tls", "ssl", "implicit ", "starttls"}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(TLSModeFromName(unknown).has_value());
  }

  const struct {
    const char* name;
    TIdTLSMode mode;
    int port;
    int proposed;
  } proposals[] = {
      {"implicit from 110", TIdTLSMode::Implicit, 110, 995},
      {"implicit keeps a chosen port", TIdTLSMode::Implicit, 2110, 2110},
      {"implicit keeps 995", TIdTLSMode::Implicit, 995, 995},
      {"none back from 995", TIdTLSMode::None, 995, 110},
      {"STLS back from 995", TIdTLSMode::Stls, 995, 110},
      {"STLS keeps a chosen port", TIdTLSMode::Stls, 1995, 1995},
      {"none keeps 110", TIdTLSMode::None, 110, 110},
  };
  for (const auto& p : proposals) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(ProposedPort(p.mode, p.port), p.proposed);
  }
}

// The client takes every setting but keeps its own Password. Over all six mode and check pairs,
// IsUnverifiedTLS is true only for STLS or implicit TLS with the check off.
TEST(ServerSettings, AppliedToTheClientAndUnverifiedOnlyWithTLS) {
  const TServerSettings settings{"pop.example.org", "alice", 995, TIdTLSMode::Implicit, "/tmp/ca.pem", false};
  TIdPOP3 pop3;
  pop3.Password = "kept";
  ApplyServerSettings(settings, pop3);
  EXPECT_EQ(pop3.Host, "pop.example.org");
  EXPECT_EQ(pop3.Username, "alice");
  EXPECT_EQ(pop3.Port, 995);
  EXPECT_EQ(pop3.TLS, TIdTLSMode::Implicit);
  EXPECT_EQ(pop3.CAFile, "/tmp/ca.pem");
  EXPECT_FALSE(pop3.VerifyPeer);
  EXPECT_EQ(pop3.Password, "kept");

  const struct {
    TIdTLSMode mode;
    bool verify;
    bool unverified;
  } cases[] = {{TIdTLSMode::None, false, false},    {TIdTLSMode::None, true, false},
               {TIdTLSMode::Stls, false, true},     {TIdTLSMode::Stls, true, false},
               {TIdTLSMode::Implicit, false, true}, {TIdTLSMode::Implicit, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(TLSModeName(c.mode) + (c.verify ? ", checked" : ", unchecked"));
    TServerSettings s;
    s.TLS = c.mode;
    s.VerifyPeer = c.verify;
    EXPECT_EQ(IsUnverifiedTLS(s), c.unverified);
  }
}

}  // namespace

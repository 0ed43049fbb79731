// POP3 over TLS against the private Dovecot: implicit TLS on its POP3S port,
// STLS on its plain port, with the certificate of the script's own test CA.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "headers/IdClasses.h"
#include "headers/IdException.h"
#include "platform/IdSSLIOHandlerSocket.h"
#include "pop3/IdPOP3.h"
#include "support/DovecotEnv.h"
#include "support/TestData.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many lines of Dovecot's log contain text.
int LogLinesWith(const std::string& logFile, const std::string& text) {
  std::ifstream in(logFile);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
  return count;
}

// Dovecot writes its log through a process of its own: waits (bounded) until
// at least count lines contain text.
bool LogReaches(const std::string& logFile, const std::string& text, int count) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (LogLinesWith(logFile, text) >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

struct Mode {
  const char* name;
  TIdTLSMode tls;
  bool tlsPort;  // the implicit-TLS port, else the plain one
};
const Mode kModes[] = {{"implicit TLS", TIdTLSMode::Implicit, true}, {"STLS", TIdTLSMode::Stls, false}};

class DovecotTLS : public ::testing::Test {
protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(DovecotEnv::Load(env, why)) << why;
    ASSERT_NE(0, env.TlsPort);
    ASSERT_FALSE(env.CACert.empty());
    pop3.ReadTimeout = 10000;  // a stuck server fails the test instead of hanging it
  }
  void Aim(const Mode& mode, const std::string& host, const std::string& user, const std::string& password) {
    pop3.Host = host;
    pop3.Port = mode.tlsPort ? env.TlsPort : env.Port;
    pop3.TLS = mode.tls;
    pop3.CAFile = env.CACert;
    pop3.Username = user;
    pop3.Password = password;
  }
  DovecotEnv env;
  TIdPOP3 pop3;
};

TEST_F(DovecotTLS, LogsInWithTheTestCA) {
  for (const Mode& mode : kModes) {
    for (const char* host : {"localhost", "127.0.0.1"}) {
      SCOPED_TRACE(std::string(mode.name) + ", " + host);
      Aim(mode, host, env.MailboxUser, env.MailboxPassword);
      pop3.OpenSession(5000);
      auto* handler = dynamic_cast<TIdSSLIOHandlerSocket*>(pop3.IOHandler());
      ASSERT_NE(nullptr, handler);
      EXPECT_TRUE(handler->TLSActive());
      EXPECT_EQ(env.MailboxMessages, pop3.CountMessages());
      pop3.CloseSession();
    }
  }
}

// Without the test CA the server's certificate is unknown: the session ends
// in the handshake, before any login command. Dovecot logs the refused
// handshake ("no auth attempts"), and its log (auth_verbose) would name the
// probe user of any login attempt it received.
TEST_F(DovecotTLS, AnUnknownCARefusesTheServerBeforeTheLogin) {
  const std::string refusal = "alert unknown ca";
  std::mt19937_64 random(std::random_device{}());
  const auto probeName = [&] { return "tls-probe-" + std::to_string(random() % 1000000000); };
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const std::string probe = probeName();
    const int refusals = LogLinesWith(env.LogFile, refusal);
    Aim(mode, "localhost", probe, "probe-password");
    pop3.CAFile.clear();  // the system's store, which lacks the test CA
    try {
      pop3.OpenSession(5000);
      ADD_FAILURE() << "no exception";
    } catch (const EIdTLSVerifyError& e) {
      EXPECT_STREQ("TLS handshake failed: certificate verify failed: unable to get local issuer certificate", e.what());
    }
    EXPECT_FALSE(pop3.IsConnected());
    ASSERT_TRUE(LogReaches(env.LogFile, refusal, refusals + 1)) << "Dovecot logs the refused handshake";
    EXPECT_EQ(0, LogLinesWith(env.LogFile, probe)) << "the probe user reached Dovecot";
  }
  // A probe that does log in (in the clear) shows up: the check above can see one.
  const std::string probe = probeName();
  Aim(kModes[0], "localhost", probe, "probe-password");
  pop3.TLS = TIdTLSMode::None;
  pop3.Port = env.Port;
  EXPECT_THROW(pop3.OpenSession(5000), EIdProtocolReplyError);
  EXPECT_TRUE(LogReaches(env.LogFile, probe, 1));
}

// Several megabytes read through TLS records, byte for byte.
TEST_F(DovecotTLS, ALargeMessageArrivesUnchanged) {
  ASSERT_FALSE(env.LargeMessageFile.empty());
  const std::string expected = Sha256Hex(ReadFile(env.LargeMessageFile));
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    Aim(mode, "localhost", env.LargeUser, env.LargePassword);
    pop3.OpenSession(5000);
    ASSERT_EQ(1, pop3.CountMessages());
    pop3.SendCommand("RETR 1", TIdPOP3::kReplyOK);
    TStringStream message;
    pop3.CaptureLines(&message);
    EXPECT_EQ(expected, Sha256Hex(message.DataString()));
    pop3.CloseSession();
  }
}

}  // namespace

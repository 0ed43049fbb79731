// mailreader-cli over TLS: the --tls, --ca-file and --insecure options, and
// a certificate the command line refuses before any login is sent.
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/CliOptions.h"
#include "cli/CliRun.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"
#include "support/TlsFront.h"

using namespace pop3script;

namespace {

// Puts the program name in front as argv[0] and throws away what the parser writes, so a test sees
// only the returned parse result.
TParsedCommandLine Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "mailreader-cli");
  std::ostringstream out, err;
  return ParseCommandLine(args, out, err);
}

// Shows that the mode word is matched regardless of case ("IMPLICIT"), that options may follow the
// command word, and that implicit TLS proposes 995 only when no --port is given, while stls keeps
// 110. Every rejected line yields no options and exit status 2.
TEST(CliTLSOptions, ModeAndTheDefaultPortItProposes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    TIdTLSMode mode;
    int port;
  };
  const Case cases[] = {
      {"no TLS", {"count"}, true, TIdTLSMode::None, 110},
      {"implicit proposes 995", {"--tls", "implicit", "count"}, true, TIdTLSMode::Implicit, 995},
      {"implicit keeps a given port", {"--tls", "IMPLICIT", "--port", "1995", "count"}, true, TIdTLSMode::Implicit, 1995},
      {"stls stays on 110", {"count", "--tls", "stls"}, true, TIdTLSMode::Stls, 110},
      {"unknown mode", {"--tls", "ssl3", "count"}, false, TIdTLSMode::None, 0},
      {"missing CA file", {"--ca-file", "/nonexistent/ca.pem", "count"}, false, TIdTLSMode::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TParsedCommandLine parsed = Parse(c.args);
    // ASSERT rather than EXPECT, so that a case parsed the wrong way stops before Options is
    // dereferenced below.
    ASSERT_EQ(c.ok, parsed.Options.has_value());
    if (!c.ok) {
      EXPECT_EQ(2, parsed.ExitStatus);
      continue;
    }
    EXPECT_EQ(c.mode, parsed.Options->Connection.TLS);
    EXPECT_EQ(c.port, parsed.Options->Connection.Port);
    // Peer verification is on in every accepted case; only --insecure, tested next, turns it off.
    EXPECT_TRUE(parsed.Options->Connection.VerifyPeer);
  }
  const TParsedCommandLine insecure = Parse({"--tls", "implicit", "--insecure", "count"});
  ASSERT_TRUE(insecure.Options);
  EXPECT_FALSE(insecure.Options->Connection.VerifyPeer);
}

// Holds the login with the test password, then STAT answered with 3 messages of 300 octets (the
// CLI prints "3"), then QUIT. It has no greeting, so each caller decides who greets.
Pop3Script CountSession() {
  return Join({LoginSteps(CliTest::kPassword), {Expect("STAT"), Say("+OK 3 300\r\n"), Expect("QUIT"), Say("+OK bye\r\n")}});
}

TEST_F(CliTest, CountOverImplicitTlsWithTheCaFile) {
  // In implicit mode the front only relays bytes, so the upstream must say the greeting itself. In
  // STLS mode the front greets, so the script starts without it.
  Pop3Script script{Say("+OK ready\r\n")};
  for (const auto& step : CountSession()) script.push_back(step);
  ScriptedPop3Server upstream(script);
  TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
  const TCliResult result =
      RunCli(Against(front.Port(), {"--tls", "implicit", "--ca-file", SharedTestPKI().CAFile, "count"}));
  // Streaming Err makes a failing status show the CLI's own message.
  EXPECT_EQ(0, result.Status) << result.Err;
  EXPECT_EQ("3\n", result.Out);
  EXPECT_EQ("", result.Err);
  EXPECT_EQ("", upstream.Finish());
}

TEST_F(CliTest, CountOverStlsWithTheCaFile) {
  ScriptedPop3Server upstream(CountSession());  // the front says the greeting and answers STLS
  TlsFront front(upstream.Port(), TlsFront::Mode::Stls, SharedTestPKI().Localhost);
  const TCliResult result =
      RunCli(Against(front.Port(), {"--tls", "stls", "--ca-file", SharedTestPKI().CAFile, "count"}));
  EXPECT_EQ(0, result.Status) << result.Err;
  EXPECT_EQ("3\n", result.Out);
  EXPECT_EQ("", upstream.Finish());
}

TEST_F(CliTest, AnUncheckedCertificateIsRefusedBeforeTheLogin) {
  // The upstream script is empty because no command may reach it. The certificate is self-signed
  // and neither --ca-file nor --insecure is given, so verification must fail.
  ScriptedPop3Server upstream(Pop3Script{});
  TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().SelfSigned);
  const TCliResult result = RunCli(Against(front.Port(), {"--tls", "implicit", "count"}));
  EXPECT_EQ(1, result.Status);
  EXPECT_NE(std::string::npos, result.Err.find("certificate verify failed")) << result.Err;
  // The password must not leak into the error text.
  EXPECT_EQ(std::string::npos, result.Err.find(kPassword));
  // Waits for the one connection to be served. Zero completed handshakes and zero bytes after the
  // failure show that nothing, the login included, was sent.
  EXPECT_TRUE(front.AwaitServed(1));
  EXPECT_EQ(0, front.Handshakes());
  EXPECT_EQ(0u, front.BytesAfterFailure());
}

// With --insecure the self-signed certificate is accepted and the count succeeds, but a warning
// still goes to standard error.
TEST_F(CliTest, InsecureSaysThatTheCertificateIsNotChecked) {
  Pop3Script script{Say("+OK ready\r\n")};
  for (const auto& step : CountSession()) script.push_back(step);
  ScriptedPop3Server upstream(script);
  TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().SelfSigned);
  const TCliResult result = RunCli(Against(front.Port(), {"--tls", "implicit", "--insecure", "count"}));
  EXPECT_EQ(0, result.Status) << result.Err;
  EXPECT_EQ("3\n", result.Out);
  EXPECT_NE(std::string::npos, result.Err.find("certificate is not checked")) << result.Err;
  EXPECT_EQ("", upstream.Finish());
}

}  // namespace

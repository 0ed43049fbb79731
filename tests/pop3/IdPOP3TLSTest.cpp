// POP3 sessions over TLS: implicit TLS and STLS against the scripted server
// behind a TLS front on 127.0.0.1, with the test CA's certificates.
#include <gtest/gtest.h>

#include "headers/IdClasses.h"
#include "headers/IdException.h"
#include "platform/IdAntiFreeze.h"
#include "platform/IdIOHandlerStream.h"
#include "platform/IdSSLIOHandlerSocket.h"
#include "pop3/IdPOP3.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"
#include "support/TestCertificates.h"
#include "support/TlsFront.h"

namespace {

using namespace pop3script;

const char* const kPassword = "tls-Pa55word";

// The login after the greeting (which the front says itself under STLS).
Pop3Script LoginAndStat() {
  return Join({LoginSteps(kPassword), {Expect("STAT"), Say("+OK 2 320\r\n"), Expect("QUIT"), Say("+OK bye\r\n")}});
}

Pop3Script WithGreeting(Pop3Script script) {
  script.insert(script.begin(), Say("+OK POP3 ready\r\n"));
  return script;
}

TlsFront::Mode FrontMode(TIdTLSMode mode) {
  return mode == TIdTLSMode::Stls ? TlsFront::Mode::Stls : TlsFront::Mode::Implicit;
}

// Upstream script for a mode: under STLS the front has greeted already.
Pop3Script ForMode(TIdTLSMode mode, Pop3Script script) {
  return mode == TIdTLSMode::Stls ? script : WithGreeting(std::move(script));
}

class Pop3TLS : public ::testing::Test {
protected:
  void Aim(const TlsFront& front, TIdTLSMode mode, const std::string& host = "localhost") {
    pop3.Host = host;
    pop3.Port = front.Port();
    pop3.TLS = mode;
    pop3.CAFile = SharedTestPKI().CAFile;
    pop3.Username = "alice";
    pop3.Password = kPassword;
    pop3.ReadTimeout = TlsFront::kWaitMs;
  }
  TIdPOP3 pop3;
};

TEST_F(Pop3TLS, DefaultsArePlainWithCertificateChecks) {
  EXPECT_EQ(TIdTLSMode::None, pop3.TLS);
  EXPECT_TRUE(pop3.VerifyPeer);
  EXPECT_EQ("", pop3.CAFile);
  EXPECT_EQ(995, TIdPOP3::kDefaultTLSPort);
}

TEST_F(Pop3TLS, LogsInOverImplicitTLSAndSTLS) {
  struct Case {
    const char* name;
    TIdTLSMode mode;
    const char* host;
  };
  const Case cases[] = {
      {"implicit, host name", TIdTLSMode::Implicit, "localhost"},
      {"implicit, IP address", TIdTLSMode::Implicit, "127.0.0.1"},
      {"STLS, host name", TIdTLSMode::Stls, "localhost"},
      {"STLS, IP address", TIdTLSMode::Stls, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server upstream(ForMode(c.mode, LoginAndStat()));
    TlsFront front(upstream.Port(), FrontMode(c.mode), SharedTestPKI().Localhost);
    Aim(front, c.mode, c.host);
    pop3.OpenSession();
    auto* handler = dynamic_cast<TIdSSLIOHandlerSocket*>(pop3.IOHandler());
    ASSERT_NE(nullptr, handler);
    EXPECT_TRUE(handler->TLSActive());
    EXPECT_EQ(2, pop3.CountMessages());
    pop3.CloseSession();
    EXPECT_EQ("", upstream.Finish());
    EXPECT_EQ(1, front.Handshakes());
    // Under STLS only the STLS command crossed the network in the clear.
    EXPECT_EQ(c.mode == TIdTLSMode::Stls ? "CAPA\r\nSTLS\r\n" : "", front.PlainReceived());
  }
}

// What was announced in the clear is forgotten: the capabilities are those
// the server lists over TLS.
TEST_F(Pop3TLS, CapabilitiesAreAskedAgainAfterSTLS) {
  ScriptedPop3Server upstream({Expect("CAPA"), Say("+OK\r\nTOP\r\nPIPELINING\r\n.\r\n"), Expect("USER alice"),
                               Say("+OK\r\n"), ExpectPrefix("PASS "), Say("+OK\r\n"), Expect("QUIT")});
  TlsFront front(upstream.Port(), TlsFront::Mode::Stls, SharedTestPKI().Localhost);
  Aim(front, TIdTLSMode::Stls);
  pop3.OpenSession();
  EXPECT_EQ("TOP\r\nPIPELINING\r\n", pop3.Capabilities().Text());
  EXPECT_FALSE(pop3.HasCapability("STLS")) << "announced in the clear only";
  pop3.CloseSession();
  EXPECT_EQ("", upstream.Finish());
  EXPECT_EQ("CAPA\r\nSTLS\r\n", front.PlainReceived());
}

// APOP over STLS digests the timestamp of the greeting, not the text of the
// reply to STLS (which comes later and has none).
TEST_F(Pop3TLS, ApopAfterStlsUsesTheGreetingsTimestamp) {
  const std::string timestamp = "<1896.697170952@dbc.mtview.ca.us>";
  ScriptedPop3Server upstream({Expect("CAPA"), Say("-ERR\r\n"), Expect("APOP alice " + TIdPOP3::APOPDigest(timestamp, kPassword)),
                               Say("+OK maildrop ready\r\n"), Expect("QUIT"), Say("+OK bye\r\n")});
  TlsFront front(upstream.Port(), TlsFront::Mode::Stls, SharedTestPKI().Localhost,
                 "+OK POP3 server ready " + timestamp + "\r\n");
  Aim(front, TIdTLSMode::Stls);
  pop3.APOP = true;
  pop3.OpenSession();
  pop3.CloseSession();
  EXPECT_EQ("", upstream.Finish());
}

// A certificate that fails the check ends the session before the login: the
// upstream server is never reached and the client sends nothing more.
TEST_F(Pop3TLS, RefusesACertificateThatFailsTheCheck) {
  const TestPKI& pki = SharedTestPKI();
  struct Case {
    const char* name;
    const TestCertificate& certificate;
    bool withCAFile;
    const char* host;
    const char* reason;
  };
  const Case cases[] = {
      {"self-signed", pki.SelfSigned, true, "localhost", "self-signed certificate"},
      {"unknown CA (system store only)", pki.Localhost, false, "localhost", "unable to get local issuer certificate"},
      {"other host name", pki.OtherHost, true, "localhost", "hostname mismatch"},
      {"other host, IP address", pki.OtherHost, true, "127.0.0.1", "IP address mismatch"},
  };
  for (TIdTLSMode mode : {TIdTLSMode::Implicit, TIdTLSMode::Stls}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode == TIdTLSMode::Stls ? ", STLS" : ", implicit"));
      ScriptedPop3Server upstream(Pop3Script{});
      TlsFront front(upstream.Port(), FrontMode(mode), c.certificate);
      Aim(front, mode, c.host);
      if (!c.withCAFile) pop3.CAFile.clear();
      try {
        pop3.OpenSession();
        ADD_FAILURE() << "no exception";
      } catch (const EIdTLSVerifyError& e) {
        EXPECT_EQ(std::string("TLS handshake failed: certificate verify failed: ") + c.reason, e.what());
      }
      EXPECT_FALSE(pop3.IsConnected());
      ASSERT_TRUE(front.AwaitServed(1));
      EXPECT_EQ(1, front.FailedHandshakes());
      EXPECT_EQ(0u, front.BytesAfterFailure()) << "no QUIT, no USER after the failed check";
      EXPECT_EQ(0, upstream.SessionsAccepted());
      EXPECT_EQ(mode == TIdTLSMode::Stls ? "CAPA\r\nSTLS\r\n" : "", front.PlainReceived());
    }
  }
}

TEST_F(Pop3TLS, VerifyPeerFalseAcceptsAnyCertificate) {
  ScriptedPop3Server upstream(WithGreeting(LoginAndStat()));
  TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().SelfSigned);
  Aim(front, TIdTLSMode::Implicit);
  pop3.VerifyPeer = false;
  pop3.OpenSession();
  EXPECT_EQ(2, pop3.CountMessages());
  pop3.CloseSession();
  EXPECT_EQ("", upstream.Finish());
}

TEST_F(Pop3TLS, ServerRefusingSTLSGetsNoLogin) {
  struct Case {
    const char* name;
    const char* reply;
    const char* message;
  };
  const Case cases[] = {
      {"with a reason", "-ERR TLS not available\r\n", "Server refused STLS: TLS not available"},
      {"bare", "-ERR\r\n", "Server refused STLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server server(
        {Say("+OK POP3 ready\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("STLS"), Say(c.reply), Expect("QUIT")});
    pop3.Host = "127.0.0.1";
    pop3.Port = server.Port();
    pop3.TLS = TIdTLSMode::Stls;
    pop3.Username = "alice";
    pop3.Password = kPassword;
    try {
      pop3.OpenSession();
      ADD_FAILURE() << "no exception";
    } catch (const EIdTLSRefused& e) {
      EXPECT_EQ(std::string(c.message), e.what());
    }
    EXPECT_FALSE(pop3.IsConnected());
    EXPECT_EQ("", server.Finish());
    EXPECT_EQ("CAPA\r\nSTLS\r\nQUIT\r\n", server.Received()) << "neither USER nor PASS";
  }
}

// A server that takes the ClientHello and hangs up, and a plain POP3 server
// met with implicit TLS (a wrong port): clear failures, no hang, and the same
// object opens a good session afterwards.
TEST_F(Pop3TLS, HandshakeFailuresLeaveTheObjectUsable) {
  struct Case {
    const char* name;
    bool plainServer;
    const char* message;
  };
  const Case cases[] = {
      {"cut after the ClientHello", false, "TLS handshake failed: connection closed by the peer"},
      {"a plain POP3 server", true, "TLS handshake failed: wrong version number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server plain({Say("+OK POP3 ready\r\n"), Pause(300)});
    TlsFront cutting(plain.Port(), TlsFront::Mode::DropInHandshake, SharedTestPKI().Localhost);
    Aim(cutting, TIdTLSMode::Implicit);
    if (c.plainServer) pop3.Port = plain.Port();
    try {
      pop3.OpenSession();
      ADD_FAILURE() << "no exception";
    } catch (const EIdTLSError& e) {
      EXPECT_EQ(std::string(c.message), e.what());
    }
    EXPECT_FALSE(pop3.IsConnected());

    ScriptedPop3Server upstream(WithGreeting(LoginAndStat()));
    TlsFront good(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
    pop3.Port = good.Port();
    pop3.OpenSession();
    EXPECT_EQ(2, pop3.CountMessages());
    pop3.CloseSession();
    EXPECT_EQ("", upstream.Finish());
  }
}

// The anti-freeze step may run code that closes the session while the
// handshake waits: the handler outlives its own call, and the QUIT of that
// close never goes out in the middle of the handshake.
TEST_F(Pop3TLS, ClosingFromTheAntiFreezeStepDuringTheHandshakeIsSafe) {
  struct Case {
    const char* name;
    TIdTLSMode mode;
    Pop3Script script;
    const char* plainPrefix;
  };
  const Case cases[] = {
      {"implicit", TIdTLSMode::Implicit, {Pause(2000)}, ""},
      {"STLS", TIdTLSMode::Stls, {Say("+OK ready\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("STLS"), Say("+OK go\r\n"), Pause(2000)},
       "CAPA\r\nSTLS\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server silent(c.script);
    TIdPOP3 session;
    session.Host = "127.0.0.1";
    session.Port = silent.Port();
    session.TLS = c.mode;
    session.Username = "alice";
    session.Password = kPassword;
    TIdAntiFreeze af;
    af.IdleTimeOut = 10;
    // Only once the plain part is over: a slow server's greeting is no
    // handshake.
    af.OnProcessMessages = [&](bool) {
      if (silent.Received().find(c.plainPrefix) == 0) session.CloseConnection();
    };
    EXPECT_THROW(session.OpenSession(), EIdException);
    EXPECT_EQ(nullptr, session.IOHandler());
    EXPECT_FALSE(session.IsConnected());
    const std::string received = silent.Received();
    EXPECT_EQ(0u, received.find(c.plainPrefix));
    EXPECT_EQ(std::string::npos, received.find("QUIT"));
    EXPECT_EQ(std::string::npos, received.find("USER"));
  }
}

TEST_F(Pop3TLS, TLSOnAnAssignedPlainHandlerIsRefused) {
  pop3.SetIOHandler(std::make_unique<TIdIOHandlerStream>("+OK ready\r\n"));
  pop3.TLS = TIdTLSMode::Implicit;
  try {
    pop3.OpenSession();
    FAIL() << "no exception";
  } catch (const EIdTLSError& e) {
    EXPECT_STREQ("TLS needs a TLS socket handler", e.what());
  }
}

// Several megabytes through TLS records, read byte for byte.
TEST_F(Pop3TLS, LargeMessageArrivesUnchanged) {
  std::string message;
  for (int i = 0; message.size() < 3u * 1024 * 1024; ++i)
    message += "line " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i % 97), 'x') + "\r\n";
  ScriptedPop3Server upstream(WithGreeting({Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("+OK\r\n"), ExpectPrefix("PASS "),
                                            Say("+OK\r\n"), Expect("RETR 1"), Say("+OK message follows\r\n"),
                                            Say(message + ".\r\n"), Expect("QUIT")}));
  TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
  Aim(front, TIdTLSMode::Implicit);
  pop3.OpenSession();
  pop3.SendCommand("RETR 1", TIdPOP3::kReplyOK);
  TStringStream received;
  pop3.CaptureLines(&received);
  EXPECT_TRUE(received.DataString() == message) << "the message differs";
  pop3.CloseSession();
  EXPECT_EQ("", upstream.Finish());
}

}  // namespace

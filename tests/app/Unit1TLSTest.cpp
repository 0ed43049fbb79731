// The connect command over TLS: the settings reach the client, a refused
// certificate ends the command before the login, and a session without the
// certificate check is marked on the window.
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

#include "StoredSettings.h"
#include "WindowFixture.h"
#include "support/TlsFront.h"

using namespace pop3script;

namespace {

// Under STLS the front greets; the upstream script starts after the greeting.
Pop3Script UpstreamLogin(TIdTLSMode mode) {
  return mode == TIdTLSMode::Stls ? LoginSteps("secret") : script::Login();
}

TlsFront::Mode FrontMode(TIdTLSMode mode) {
  return mode == TIdTLSMode::Stls ? TlsFront::Mode::Stls : TlsFront::Mode::Implicit;
}

class WindowTLSTest : public WindowTest {
protected:
  // Points the connect command at the front, with the test CA trusted.
  void UseFront(const TlsFront& front, TIdTLSMode mode) {
    setenv("MAILREADER_HOST", "127.0.0.1", 1);
    setenv("MAILREADER_PORT", std::to_string(front.Port()).c_str(), 1);
    setenv("MAILREADER_USER", "alice", 1);
    setenv("MAILREADER_PASSWORD", "secret", 1);
    setenv("MAILREADER_TLS", TLSModeName(mode).c_str(), 1);
    setenv("MAILREADER_CA_FILE", SharedTestPKI().CAFile.c_str(), 1);
  }
  // Connects through the front and expects the connection to stand.
  void ConnectThrough(const TlsFront& front, TIdTLSMode mode) {
    UseFront(front, mode);
    form->Button1->click();
    ASSERT_EQ(form->Label1->text(), QStringLiteral("連線成功")) << dialogs.OnlyBox();
  }
  // Stores the certificate check (the environment has no override for it).
  void StoreVerifyPeer(bool verify) {
    TServerSettings stored = LoadStoredServerSettings();
    stored.VerifyPeer = verify;
    SaveServerSettings(stored);
  }

  TStoredSettingsKeeper keeper;
};

TEST_F(WindowTLSTest, ConnectsOverImplicitTLSAndSTLSWithTheTestCA) {
  StoreVerifyPeer(true);
  for (TIdTLSMode mode : {TIdTLSMode::Implicit, TIdTLSMode::Stls}) {
    SCOPED_TRACE(TLSModeName(mode));
    ScriptedPop3Server upstream(UpstreamLogin(mode));
    TlsFront front(upstream.Port(), FrontMode(mode), SharedTestPKI().Localhost);
    ConnectThrough(front, mode);
    EXPECT_TRUE(form->Button1->isHidden());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Form1"));  // checked: no mark
    EXPECT_EQ(form->Label1->toolTip(), QString());
    EXPECT_EQ(form->IdPOP31.Port, front.Port());
    EXPECT_EQ(form->IdPOP31.TLS, mode);
    EXPECT_EQ(Finish(upstream), "");
    EXPECT_EQ(front.Handshakes(), 1);
    EXPECT_EQ(front.PlainReceived(), mode == TIdTLSMode::Stls ? "CAPA\r\nSTLS\r\n" : "");
    form->Button3->click();
  }
}

// The check fails before the login: the error box says what it means and
// what to do, then gives the reason; the window keeps its texts, and neither
// the user name nor the password left.
TEST_F(WindowTLSTest, RefusedCertificateShowsTheReasonAndSendsNoPassword) {
  StoreVerifyPeer(true);
  const struct {
    const char* name;
    TIdTLSMode mode;
    const TestCertificate& certificate;
    const char* shown;
  } cases[] = {
      {"self-signed, implicit", TIdTLSMode::Implicit, SharedTestPKI().SelfSigned,
       "TLS handshake failed: certificate verify failed: self-signed certificate."},
      {"other host, STLS", TIdTLSMode::Stls, SharedTestPKI().OtherHost,
       "TLS handshake failed: certificate verify failed: IP address mismatch."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.boxes.clear();
    ScriptedPop3Server upstream(Pop3Script{});
    TlsFront front(upstream.Port(), FrontMode(c.mode), c.certificate);
    UseFront(front, c.mode);
    form->Button1->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("伺服器的憑證不受信任"))) << dialogs.OnlyBox();
    EXPECT_TRUE(dialogs.boxes[0].text.endsWith(QStringLiteral("\n\n") + QString::fromLatin1(c.shown)))
        << dialogs.OnlyBox();
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Label1"));
    EXPECT_FALSE(form->Button1->isHidden());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Form1"));
    ASSERT_TRUE(front.AwaitServed(1));
    EXPECT_EQ(front.FailedHandshakes(), 1);
    EXPECT_EQ(front.BytesAfterFailure(), 0u) << "nothing after the failed check";
    EXPECT_EQ(upstream.SessionsAccepted(), 0) << "the login never reached the server";
    EXPECT_EQ(front.PlainReceived(), c.mode == TIdTLSMode::Stls ? "CAPA\r\nSTLS\r\n" : "");
  }
}

// Without the check any certificate is taken; the window says so in its
// caption and Label1's tooltip, and a checked session takes the mark away.
TEST_F(WindowTLSTest, UncheckedSessionIsMarkedUntilACheckedOne) {
  StoreVerifyPeer(false);
  {
    ScriptedPop3Server upstream(script::Login());
    TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().SelfSigned);
    ConnectThrough(front, TIdTLSMode::Implicit);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Form1 [未驗證伺服器憑證]"));
    EXPECT_EQ(form->Label1->toolTip(), TForm1::kUnverifiedTip);
    EXPECT_EQ(Finish(upstream), "");
  }
  form->Button3->click();
  StoreVerifyPeer(true);
  ScriptedPop3Server upstream(script::Login());
  TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
  ConnectThrough(front, TIdTLSMode::Implicit);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Form1"));
  EXPECT_EQ(form->Label1->toolTip(), QString());
  EXPECT_EQ(Finish(upstream), "");
}

}  // namespace

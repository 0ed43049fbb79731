// The error box for each kind of failure a user can act on: the advice in the
// window's language first, then the library's exact message as the detail.
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <functional>
#include <new>

#include "StoredSettings.h"
#include "WindowFixture.h"
#include "app/FailureAdvice.h"
#include "support/Loopback.h"
#include "support/TlsFront.h"

using namespace pop3script;

namespace {

class FailureAdviceTest : public WindowTest {
protected:
  void Target(const std::string& host, int port, TIdTLSMode mode) {
    setenv("MAILREADER_HOST", host.c_str(), 1);
    setenv("MAILREADER_PORT", std::to_string(port).c_str(), 1);
    setenv("MAILREADER_USER", "alice", 1);
    setenv("MAILREADER_PASSWORD", "secret", 1);
    setenv("MAILREADER_TLS", TLSModeName(mode).c_str(), 1);
    setenv("MAILREADER_CA_FILE", SharedTestPKI().CAFile.c_str(), 1);
  }
  TStoredSettingsKeeper keeper;
};

TEST_F(FailureAdviceTest, EachKindOfFailureIsExplainedBeforeItsDetail) {
  // Waits that end in a time-out are kept short here; the window's own limit
  // is kWindowReadTimeoutMs.
  EXPECT_EQ(form->IdPOP31.ReadTimeout, kWindowReadTimeoutMs);
  form->IdPOP31.ReadTimeout = 300;
  struct Case {
    const char* name;
    std::function<void()> act;  // sets up the failing server and clicks
    const char* advice;         // how the box begins
    const char* detail;         // the library's message, the end of the box
  };
  const Case cases[] = {
      {"connection refused",
       [&] {
         Target("127.0.0.1", ClosedLoopbackPort(), TIdTLSMode::None);
         form->Button1->click();
       },
       "無法連線：伺服器拒絕了連線", "Socket Error # 111\r\nConnection refused."},
      {"unknown host",
       [&] {
         Target("no-such-host.invalid", 110, TIdTLSMode::None);
         form->Button1->click();
       },
       "找不到伺服器", "Socket Error # -2\r\nName or service not known."},
      {"silent server",
       [&] {
         ScriptedPop3Server server(script::Join({script::Login(), {Expect("STAT"), Pause(2000)}}));
         Target("127.0.0.1", server.Port(), TIdTLSMode::None);
         form->Button1->click();
         form->Button2->click();
       },
       "伺服器已 60 秒沒有傳來任何資料", "Read Timeout."},
      {"TLS port spoken to in plain text",
       [&] {
         ScriptedPop3Server upstream(Pop3Script{});
         TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
         Target("127.0.0.1", front.Port(), TIdTLSMode::None);
         form->Button1->click();
       },
       "伺服器沒有送出 POP3 的問候語", "Read Timeout."},
      {"plain port spoken to in TLS",
       [&] {
         ScriptedPop3Server server(Pop3Script{Say("+OK ready\r\n"), AwaitClose()});
         Target("127.0.0.1", server.Port(), TIdTLSMode::Implicit);
         form->Button1->click();
       },
       "TLS 加密交握失敗：這個連接埠似乎不使用 TLS", "TLS handshake failed: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.boxes.clear();
    c.act();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const QString text = dialogs.boxes[0].text;
    EXPECT_TRUE(dialogs.boxes[0].error);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.advice))) << text.toStdString();
    const qsizetype detail = text.indexOf(QStringLiteral("\n\n"));
    ASSERT_GT(detail, 0);
    EXPECT_TRUE(text.mid(detail + 2).startsWith(QString::fromUtf8(c.detail))) << text.toStdString();
    EXPECT_FALSE(form->IdPOP31.IsConnected());
    EXPECT_FALSE(form->Button1->isHidden()) << "the connect button is there to try again";
  }
}

// Every box speaks Chinese first: the failures that used to show the
// library's English alone get an advice of their own, and any other failure
// a general one; the library's text follows in the box.
TEST(FailureAdvice, EveryFailureIsIntroducedInChinese) {
  const TFailureContext inSession;
  const struct {
    const char* name;
    std::string advice;
    const char* start;
  } cases[] = {
      {"not connected", FailureAdvice(EIdNotConnected("Not Connected"), inSession), "尚未連線："},
      {"already connected", FailureAdvice(EIdAlreadyConnected("Already connected."), inSession), "已經連線"},
      {"cannot create file",
       FailureAdvice(EFCreateError("Cannot create file \"/x/a.txt\". No such file or directory"), inSession),
       "無法儲存檔案："},
      {"server refusal", FailureAdvice(EIdProtocolReplyError(2, " no such message\r\n"), inSession),
       "伺服器拒絕了這個指令"},
      {"anything else", FailureAdvice(EIdReadLnMaxLineLengthExceeded("Max line length exceeded."), inSession),
       "指令沒有完成"},
      {"out of memory", FailureAdvice(std::bad_alloc(), inSession), "指令沒有完成"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.advice.rfind(c.start, 0), 0u) << c.advice;
  }
  TFailureContext greetedLogin{true, true, TIdTLSMode::None, 110};
  EXPECT_EQ(FailureAdvice(EIdProtocolReplyError(2, " [AUTH] Authentication failed.\r\n"), greetedLogin)
                .rfind("登入失敗", 0), 0u);
  EXPECT_EQ(FailureAdvice(EIdReadTimeout("Read Timeout"), greetedLogin).rfind("伺服器已 60 秒", 0), 0u)
      << "after the greeting a silent server is just silent";
}

}  // namespace

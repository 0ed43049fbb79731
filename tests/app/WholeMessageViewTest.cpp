// The window's message view of a multipart/mixed message: every inline text
// part in order, one alternative of an alternative part, separators between
// them, and the attachments listed.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "app/common/MessageDisplay.h"

namespace {

// A multipart/mixed message with an alternative part (plain and HTML), a PDF attachment, a big5
// text part and an inline plain part whose body starts with a "-- " line; a preamble and an
// epilogue lie outside the boundaries.
std::vector<std::string> ThreeTextParts() {
  return {"From: alice@example.org", "Subject: three texts", "Date: Tue, 15 Dec 2026 10:20:30 +0000",
          "MIME-Version: 1.0", "Content-Type: multipart/mixed; boundary=\"M\"", "",
          "A preamble nobody reads.", "--M", "Content-Type: multipart/alternative; boundary=\"A\"", "",
          "--A", "Content-Type: text/plain; charset=utf-8", "", "Hello Bob,", "the report is attached.",
          "--A", "Content-Type: text/html; charset=utf-8", "", "<p>Hello Bob, <b>the report</b></p>", "--A--",
          "--M", "Content-Type: application/pdf; name=\"report.pdf\"", "Content-Transfer-Encoding: base64", "",
          "JVBERg==", "--M", "Content-Type: text/plain; charset=big5", "", "\xA4\xA4\xA4\xE5", "--M",
          "Content-Type: text/plain", "Content-Disposition: inline", "", "-- ", "The list footer", "--M--",
          "An epilogue nobody reads."};
}

// A separate fixture name only groups these tests; setup is WindowTest's own.
class WholeMessageViewTest : public WindowTest {};

TEST_F(WholeMessageViewTest, ShowsEveryInlineTextPartInOrderWithSeparators) {
  // The server logs in, lists one 900-byte message, sends its header by TOP and the whole message
  // by RETR.
  ScriptedPop3Server server(script::Join({
      script::Login(), script::Stat(1), script::ListAll({"900"}),
      script::Top(1, {"From: alice@example.org", "Subject: three texts"}),
      script::Retr(1, ThreeTextParts()),
  }));
  Connect(server);
  form->Button2->click();
  SelectMessage(0);
  form->Button4->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  const QString separator = QString::fromUtf8(kPartSeparator.data(), static_cast<qsizetype>(kPartSeparator.size()));
  // Only the plain alternative, the big5 part converted and the inline part appear, joined by
  // kPartSeparator; the preamble, the HTML alternative and the epilogue are absent.
  EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("Hello Bob,\nthe report is attached.\n") + separator +
                                                QStringLiteral("\n中文\n") + separator +
                                                QStringLiteral("\n-- \nThe list footer"));
  ASSERT_EQ(form->ListView2->count(), 1);
  // "JVBERg==" is eight Base64 characters with two padding signs, which gives the 4 bytes shown.
  EXPECT_EQ(form->ListView2->item(0)->text(), QStringLiteral("report.pdf  (4 位元組)"));
  EXPECT_EQ(Finish(server), "");
}

}  // namespace

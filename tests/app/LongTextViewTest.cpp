// A long message text in the window: the first page shows at once, the rest
// a page at a time as the view reaches the bottom, and a message that goes
// away (another command reuses the message) ends the view with a line that
// says more was there, never with a read of what is gone.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "app/TextPager.h"
#include "app/common/MessageDisplay.h"

using namespace pop3script;

namespace {

constexpr int kLineCount = 60000;  // about 600 KB of text: a few pages

std::vector<std::string> LongTextMessage() {
  std::vector<std::string> message = {"Subject: long", "Content-Type: text/plain; charset=utf-8", ""};
  for (int i = 1; i <= kLineCount; ++i) message.push_back("line " + std::to_string(i) + " of the long text");
  return message;
}

QString WholeText() {
  QStringList lines;
  for (int i = 1; i <= kLineCount; ++i) lines << QStringLiteral("line %1 of the long text").arg(i);
  return lines.join(QLatin1Char('\n'));
}

class LongTextViewTest : public WindowTest {
protected:
  void ScrollToTheEnd() {
    QScrollBar* bar = form->RichEdit1->verticalScrollBar();
    for (int tries = 0; tries < 100 && bar->value() != bar->maximum(); ++tries) bar->setValue(bar->maximum());
  }
  // The login, listing and RETR of message, alone in the mailbox; more
  // steps (another RETR) after them.
  static Pop3Script OneMessage(const std::vector<std::string>& message, const Pop3Script& more = {}) {
    return script::Join({script::Login(), script::Stat(1), script::ListAll({std::to_string(Joined(message).size())}),
                         script::Top(1, {message.front()}), script::Retr(1, message), more});
  }
  // Connects, lists and views the one message.
  void View(ScriptedPop3Server& server) {
    Connect(server);
    form->Button2->click();
    SelectMessage(0);
    form->Button4->click();
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  }
};

TEST_F(LongTextViewTest, TheTextComesAPageAtATimeAndWholeInTheEnd) {
  const std::vector<std::string> message = LongTextMessage();
  ScriptedPop3Server server(OneMessage(message));
  View(server);

  const QString firstPage = form->RichEdit1->toPlainText();
  EXPECT_TRUE(firstPage.startsWith(QStringLiteral("line 1 of the long text\n")));
  EXPECT_LT(firstPage.size(), WholeText().size() / 2);
  EXPECT_GE(static_cast<std::size_t>(firstPage.size()), kTextPageBytes / 2);

  for (int pages = 0; pages < 10; ++pages) ScrollToTheEnd();
  EXPECT_EQ(form->RichEdit1->toPlainText(), WholeText());
  EXPECT_EQ(Finish(server), "");
}

// Two texts each too long to be held as lines (each in a file of its own):
// the view starts reading the second file only when the person scrolls to
// it, so it must still be there then.
TEST_F(LongTextViewTest, TheSecondOfTwoLongTextsIsStillThereWhenScrolledTo) {
  constexpr int kLinesEach = 20000;  // over the lines a text may keep in memory, over a page
  std::vector<std::string> message = {"Subject: two texts", "MIME-Version: 1.0",
                                      "Content-Type: multipart/mixed; boundary=\"XYZ\"", ""};
  QStringList shown;
  for (const char* which : {"first", "second"}) {
    message.insert(message.end(), {"--XYZ", "Content-Type: text/plain; charset=utf-8", ""});
    for (int i = 1; i <= kLinesEach; ++i) message.push_back(std::string(which) + " text, line " + std::to_string(i));
    if (!shown.isEmpty()) shown << QString::fromUtf8(kPartSeparator.data(), static_cast<int>(kPartSeparator.size()));
    for (int i = 1; i <= kLinesEach; ++i) shown << QStringLiteral("%1 text, line %2").arg(QLatin1String(which)).arg(i);
  }
  message.push_back("--XYZ--");
  ScriptedPop3Server server(OneMessage(message));
  View(server);
  ASSERT_FALSE(form->RichEdit1->toPlainText().contains(QStringLiteral("second text"))) << "a page, not the whole";

  for (int pages = 0; pages < 10; ++pages) ScrollToTheEnd();
  const QString text = form->RichEdit1->toPlainText();
  EXPECT_TRUE(text == shown.join(QLatin1Char('\n'))) << "ends with: " << text.right(120).toStdString();
  EXPECT_EQ(Finish(server), "");
}

// The fields command reads the message again into the same message object:
// the view keeps its first page and says the rest was not loaded; scrolling
// then reads nothing of the message that went.
TEST_F(LongTextViewTest, AReusedMessageEndsTheViewWithANote) {
  const std::vector<std::string> message = LongTextMessage();
  ScriptedPop3Server server(OneMessage(message, script::Retr(1, message)));
  View(server);
  const QString firstPage = form->RichEdit1->toPlainText();
  form->Button6->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("long"));

  ScrollToTheEnd();
  EXPECT_EQ(form->RichEdit1->toPlainText(), firstPage + QStringLiteral("\n（其餘內容未載入：請再按「查閱內容」）"));
  EXPECT_EQ(Finish(server), "");
}

}  // namespace

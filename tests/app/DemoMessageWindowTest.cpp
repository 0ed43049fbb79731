// Demo messages in the window: a UTF-8 subject, a Latin-1 sender name and
// a UTF-8 quoted-printable text read right in every control that shows them,
// and an HTML alternative left unshown.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "app/StringGrid.h"
#include "support/MessageFixtures.h"
#include "support/TestData.h"

using namespace pop3script;

namespace {

// Splits on CR LF. Any text after the last CR LF is not returned, so a sample file must end with
// CR LF for its last line to count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A demo message, its header and its size.
struct DemoFile {
  std::vector<std::string> Message, Header;
  int Size = 0;
};

DemoFile ReadDemo(const std::string& name) {
  const std::string bytes = ReadTestData("samples/" + name);
  // The header is everything up to the first blank line, keeping the CR LF of its last line so
  // that Lines returns that line. Size is the whole file in bytes, the value the scripted LIST
  // reports.
  DemoFile demo{Lines(bytes), Lines(bytes.substr(0, bytes.find("\r\n\r\n") + 2)), static_cast<int>(bytes.size())};
  return demo;
}

TEST_F(WindowTest, DemoMessageThreeReadsRightEverywhere) {
  const DemoFile first = ReadDemo("01-big5-plain.eml");
  const DemoFile second = ReadDemo("02-big5-reply.eml");
  const DemoFile third = ReadDemo("03-utf8-qp.eml");
  const DemoFile fifth = ReadDemo("05-nested-alternative.eml");
  const DemoFile* mailbox[] = {&first, &second, &third};
  // The script follows the clicks in order. Login, STAT, LIST and one TOP per message serve the
  // list. STAT and TOP again serve the grid, which sends no LIST. Then come three RETRs of message
  // 3, for view, fields and the second view.
  Pop3Script session = script::Join({script::Login(), script::Stat(3),
                                     script::ListAll({std::to_string(first.Size), std::to_string(second.Size),
                                                      std::to_string(third.Size)})});
  for (int number = 1; number <= 3; ++number)
    session = script::Join({session, script::Top(number, mailbox[number - 1]->Header)});
  session = script::Join({session, script::Stat(3)});
  for (int number = 1; number <= 3; ++number)
    session = script::Join({session, script::Top(number, mailbox[number - 1]->Header)});
  // The last RETR of message 3 answers with the fifth sample, so the second view below shows
  // another message under the same number.
  session = script::Join({session, script::Retr(3, third.Message), script::Retr(3, third.Message),
                          script::Retr(3, fifth.Message)});
  ScriptedPop3Server server(session);
  Connect(server);

  form->Button2->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(form->ListView1->topLevelItemCount(), 3);
  // Row index 2 is the third message. With TZ set to UTC at start-up, its Date shows as 03:05.
  EXPECT_EQ(ListView1Row(2), (std::vector<std::string>{"Grüße 台北", "Jürgen Müller <juergen@example.de>",
                                                       "2026-12-16 03:05", "1k"}));

  form->Button5->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  // Grid cells are addressed column first: column 1 is the subject, 2 the sender and 3 the time.
  // Row 3 is message 3.
  EXPECT_EQ(form->Grid1->Cell(1, 3), QStringLiteral("Grüße 台北"));
  EXPECT_EQ(form->Grid1->Cell(2, 3), QStringLiteral("Jürgen Müller <juergen@example.de>"));
  EXPECT_EQ(form->Grid1->Cell(3, 3), QStringLiteral("03:05:00"));

  SelectMessage(2);
  form->Button4->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  // The quoted-printable UTF-8 body must come out as these two lines, joined by one line break.
  EXPECT_EQ(form->RichEdit1->toPlainText(),
            QStringLiteral("Grüße aus Taipei — 台北的問候\nZweite Zeile mit Umlauten: äöü ß"));

  form->Button6->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("Grüße 台北"));
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("Jürgen Müller <juergen@example.de>"));
  EXPECT_EQ(form->Edit3->text(), QStringLiteral("03:05:00"));

  // The server now answers with the message whose text has an HTML
  // alternative: the plain one is shown.
  form->Button4->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("Quarterly report attached. Totals: 100% = 42 €"));
  EXPECT_EQ(Finish(server), "");
}

}  // namespace

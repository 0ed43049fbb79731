// The mailbox commands against a scripted server: list, grid, view, fields,
// the attachment's save.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "app/StringGrid.h"
#include "support/MessageFixtures.h"

using namespace pop3script;
using Row = std::vector<std::string>;

namespace {

const std::string kChineseWord = "=?big5?b?pKSk5Q==?=";  // "中文" in Big5

// A three-line header whose Date second is chosen by the caller, so each message's time can be
// told apart, as in 10:20:07 for second 7.
std::vector<std::string> Header(const std::string& subject, int second = 30) {
  return {"From: alice@example.org", "Subject: " + subject,
          "Date: Tue, 15 Dec 2026 10:20:" + std::to_string(second) + " +0000"};
}

// Takes the lines by value, so the caller's vector is left unchanged and the joined copy is
// returned.
std::vector<std::string> Concat(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// A message with one Big5 text part and two attachments.
std::vector<std::string> MessageWithParts() {
  // The preamble line is not a part. The text part and both attachments are base64. The
  // attachments' four and eight characters, the second with one padding character, give three and
  // five bytes.
  return {"From: alice@example.org", "Subject: parts", "Date: Tue, 15 Dec 2026 10:20:30 +0000",
          "MIME-Version: 1.0", "Content-Type: multipart/mixed; boundary=\"XYZ\"", "",
          "This is a multi-part message in MIME format.", "--XYZ",
          "Content-Type: text/plain; charset=big5", "Content-Transfer-Encoding: base64", "",
          "pKSk5Q0KtPq41Q==", "--XYZ", "Content-Type: application/octet-stream; name=\"first.bin\"",
          "Content-Disposition: attachment; filename=\"first.bin\"", "Content-Transfer-Encoding: base64", "",
          "QUJD", "--XYZ", "Content-Type: text/plain; name=\"second.txt\"",
          "Content-Disposition: attachment; filename=\"second.txt\"", "Content-Transfer-Encoding: base64", "",
          "aGVsbG8=", "--XYZ--"};
}

// Fixture for tests that need a listed mailbox before their own commands run.
class MailboxTest : public WindowTest {
protected:
  // Connects and lists messages with the given subjects (size 100 each); the
  // server then plays the steps of later.
  void ConnectAndList(ScriptedPop3Server& server, const std::vector<std::string>& subjects,
                      const Pop3Script& later) {
    // Every message is listed at 100 bytes, so each row shows 1k. Each message gets a TOP answered
    // with a header built from its subject.
    Pop3Script session = script::Join({script::Login(), script::Stat(static_cast<int>(subjects.size())),
                                       script::ListAll(std::vector<std::string>(subjects.size(), "100"))});
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      session = script::Join({session, script::Top(number, Header(subjects[i]))});
    }
    // The session is added to a server the test created empty, so the steps a test passes as later
    // run in the same connection after the listing.
    server.AddSession(script::Join({session, later}));
    Connect(server);
    form->Button2->click();
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  }
};

TEST_F(MailboxTest, ListShowsDecodedSubjectSenderDateAndSize) {
  // The sizes 1023, 1024 and 2560 show as 1k, 1k and 2k. The size abc is not a number; it shows as
  // 0k and raises no error box.
  ScriptedPop3Server server(script::Join({
      script::Login(), script::Stat(4), script::ListAll({"1023", "1024", "2560", "abc"}),
      script::Top(1, Header(kChineseWord, 1)),
      script::Top(2, Header("Re: " + kChineseWord + " (2)", 2)),
      script::Top(3, Header("plain subject", 3)),
      script::Top(4, Header("no size", 4)),
  }));
  Connect(server);
  form->Button2->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(form->ListView1->topLevelItemCount(), 4);
  // The day and the minute of the Date; under one kilobyte is "1k".
  EXPECT_EQ(ListView1Row(0), Row({"中文", "alice@example.org", "2026-12-15 10:20", "1k"}));
  EXPECT_EQ(ListView1Row(1), Row({"Re: 中文 (2)", "alice@example.org", "2026-12-15 10:20", "1k"}));
  EXPECT_EQ(ListView1Row(2), Row({"plain subject", "alice@example.org", "2026-12-15 10:20", "2k"}));
  EXPECT_EQ(ListView1Row(3), Row({"no size", "alice@example.org", "2026-12-15 10:20", "0k"}));
  EXPECT_EQ(Finish(server), "");
}

// A refused message and a made-up size keep their rows, which say why; the
// rows after them still come, and no error box stops the command.
TEST_F(MailboxTest, ListKeepsTheRowsOfMessagesThatFail) {
  // Message 2 is refused at TOP. Message 3 has the impossible size -3, so a failure note follows
  // its subject and its size shows 0k, while its sender and date still appear.
  ScriptedPop3Server server(script::Join({
      script::Login(), script::Stat(3), script::ListAll({"2048", "100", "-3"}),
      script::Top(1, Header("first", 1)),
      {Expect("TOP 2 0"), Say("-ERR message is locked\r\n")},
      script::Top(3, Header("third", 3)),
  }));
  Connect(server);
  form->Button2->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(form->ListView1->topLevelItemCount(), 3);
  EXPECT_EQ(ListView1Row(0), Row({"first", "alice@example.org", "2026-12-15 10:20", "2k"}));
  // A row whose TOP failed shows the server's reason without the -ERR, and leaves the sender and
  // date empty.
  EXPECT_EQ(ListView1Row(1), Row({"（讀取失敗：message is locked）", "", "", "1k"}));
  EXPECT_EQ(ListView1Row(2), Row({"third （讀取失敗：Server error: a size of -3 octets is impossible）", "alice@example.org",
                                  "2026-12-15 10:20", "0k"}));
  EXPECT_EQ(Finish(server), "");
}

TEST_F(MailboxTest, EmptyMailboxMessages) {
  // There are two STAT replies of 0, one for the list command and one for the grid command. The
  // script holds no LIST or TOP after either.
  ScriptedPop3Server server(script::Join({script::Login(), script::Stat(0), script::Stat(0)}));
  Connect(server);
  // A leftover row must be cleared even though the mailbox is empty.
  form->ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{"old"}));
  form->Button2->click();
  EXPECT_EQ(dialogs.OnlyBox(), "message: 信箱內沒有郵件");
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Mailreader"));
  EXPECT_EQ(form->ListView1->topLevelItemCount(), 0);

  dialogs.boxes.clear();
  // A cell in a data row is filled beforehand. The command must empty it while keeping the labels
  // in row 0.
  form->Grid1->SetCell(2, 3, QStringLiteral("old"));
  form->Button5->click();
  EXPECT_EQ(dialogs.OnlyBox(), "message: 目前沒有新郵件!");
  EXPECT_EQ(form->Grid1->Cell(1, 0), QStringLiteral("信件主題"));
  EXPECT_EQ(form->Grid1->Cell(2, 0), QStringLiteral("寄件者"));
  EXPECT_EQ(form->Grid1->Cell(3, 0), QStringLiteral("日期"));
  EXPECT_EQ(form->Grid1->Cell(2, 3), QString());
  EXPECT_EQ(Finish(server), "");
}

TEST_F(MailboxTest, GridGrowsToOneRowPerMessage) {
  // The grid command uses STAT and TOP only. Message 1's subject is the Big5 encoded word and the
  // others are s2 to s7. Each Date second equals the message number.
  Pop3Script session = script::Join({script::Login(), script::Stat(7)});
  for (int number = 1; number <= 7; ++number)
    session = script::Join({session, script::Top(number, Header(number == 1 ? kChineseWord : "s" + std::to_string(number), number))});
  ScriptedPop3Server server(session);
  Connect(server);
  form->Button5->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  // Eight rows: row 0 for the labels and one for each of the seven messages.
  ASSERT_EQ(form->Grid1->RowCount(), 8);
  // The grid shows the subject decoded, as the list does.
  EXPECT_EQ(form->Grid1->Cell(1, 1), QStringLiteral("中文"));
  for (int row = 1; row <= 7; ++row) {
    SCOPED_TRACE(row);
    if (row > 1) {
      EXPECT_EQ(form->Grid1->Cell(1, row).toStdString(), "s" + std::to_string(row));
    }
    EXPECT_EQ(form->Grid1->Cell(2, row), QStringLiteral("alice@example.org"));
    // Seconds under ten are padded, so message 7 shows 10:20:07.
    EXPECT_EQ(form->Grid1->Cell(3, row).toStdString(), "10:20:0" + std::to_string(row));
    EXPECT_EQ(form->Grid1->Cell(0, row), QString());
    // Columns 0 and 4 of the data rows are left empty.
    EXPECT_EQ(form->Grid1->Cell(4, row), QString());
  }
  EXPECT_EQ(Finish(server), "");
}

TEST_F(MailboxTest, ViewAndFieldsNeedASelectedMessage) {
  ScriptedPop3Server server;
  ConnectAndList(server, {"first"}, {});
  // With no message selected, both buttons must ask for a selection and fetch nothing.
  SelectMessage(-1);
  for (QPushButton* button : {form->Button4, form->Button6}) {
    SCOPED_TRACE(button->objectName().toStdString());
    dialogs.boxes.clear();
    button->click();
    EXPECT_EQ(dialogs.OnlyBox(), "message: 請先選擇一封郵件");
  }
  EXPECT_EQ(Finish(server), "");
  // No RETR reached the server, so neither command fetched a message without a selection.
  EXPECT_EQ(server.Received().find("RETR"), std::string::npos);
}

TEST_F(MailboxTest, FieldsShowTheSelectedMessageDecoded) {
  ScriptedPop3Server server;
  // Only message 2 is fetched, with Date second 45, which the time field shows as 10:20:45.
  ConnectAndList(server, {"first", kChineseWord},
                 script::Retr(2, Concat(Header(kChineseWord, 45), {"", "body"})));
  SelectMessage(1);
  form->Button6->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("中文"));
  EXPECT_EQ(form->Edit2->text(), QStringLiteral("alice@example.org"));
  EXPECT_EQ(form->Edit3->text(), QStringLiteral("10:20:45"));
  EXPECT_EQ(Finish(server), "");
}

TEST_F(MailboxTest, ViewWithoutPartsShowsTheBodyAndEmptiesTheAttachmentList) {
  ScriptedPop3Server server;
  ConnectAndList(server, {"first"},
                 script::Retr(1, Concat(Header("first"), {"", "line one", "\xB2\xC4\xA4\x47\xA6\xE6"})));
  new QListWidgetItem(QStringLiteral("earlier.zip"), form->ListView2);
  SelectMessage(0);
  form->Button4->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("line one\n第二行"));
  EXPECT_EQ(form->ListView2->count(), 0) << "an earlier message's attachment must not be offered";
  EXPECT_EQ(Finish(server), "");
}

// A message the server answers with far more than its listed size is cut:
// the window says why, shows nothing of it and offers to connect again.
TEST_F(MailboxTest, AMessageLongerThanItsListedSizeIsCutAndNotShown) {
  // 2000 lines of about 45 bytes each are far over the 100 bytes the listing gave for message 1.
  std::vector<std::string> message = Concat(Header("first"), {""});
  for (int i = 0; i < 2000; ++i) message.push_back("Line of a message far longer than its size " + std::to_string(i));
  ScriptedPop3Server server;
  ConnectAndList(server, {"first"}, script::Retr(1, message));
  SelectMessage(0);
  form->Button4->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_NE(dialogs.OnlyBox().find("Reply longer than the message's LIST size"), std::string::npos)
      << dialogs.OnlyBox();
  EXPECT_EQ(form->RichEdit1->toPlainText().indexOf(QStringLiteral("Line of a message")), -1);
  // The cut reply ends the connection, so the window is disconnected afterwards.
  EXPECT_FALSE(form->IdPOP31.IsConnected());
  EXPECT_FALSE(form->Button1->isHidden()) << "the connect button is there to try again";
  EXPECT_EQ(Finish(server), "");
}

class AttachmentTest : public MailboxTest {
protected:
  // Views the message with a text part and two attachments.
  void ViewMessageWithParts(ScriptedPop3Server& server) {
    ConnectAndList(server, {"parts"}, script::Retr(1, MessageWithParts()));
    SelectMessage(0);
    form->Button4->click();
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
    // Three parts: the Big5 text and the two attachments. The preamble before the first boundary
    // is not counted.
    ASSERT_EQ(form->IdMessage1.Parts.Count(), 3);
  }
};

TEST_F(AttachmentTest, ViewShowsTheLastTextPartAndEveryAttachmentWithItsSize) {
  ScriptedPop3Server server;
  ViewMessageWithParts(server);
  EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("中文\n測試"));
  ASSERT_EQ(form->ListView2->count(), 2);
  // The sizes are the decoded byte counts, followed by the word for bytes in brackets.
  EXPECT_EQ(form->ListView2->item(0)->text(), QStringLiteral("first.bin  (3 位元組)"));
  EXPECT_EQ(form->ListView2->item(1)->text(), QStringLiteral("second.txt  (5 位元組)"));
  EXPECT_EQ(Finish(server), "");
}

TEST_F(AttachmentTest, ClickSavesTheAttachmentWhereTheUserChose) {
  ScriptedPop3Server server;
  ViewMessageWithParts(server);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QListWidgetItem* item = form->ListView2->item(1);
  form->ListView2->setCurrentItem(item);

  emit form->ListView2->itemClicked(item);  // cancelled: nothing changes
  // Label2 keeping its initial text shows that nothing was marked as downloaded.
  EXPECT_EQ(form->Label2->text(), QStringLiteral("Label2"));
  EXPECT_TRUE(QDir(folder.path()).isEmpty());

  dialogs.saveAnswer = folder.filePath(QStringLiteral("saved.txt"));
  emit form->ListView2->itemClicked(item);
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  // Each of the two clicks proposed the attachment's own name, the cancelled click included.
  EXPECT_EQ(dialogs.proposedNames, std::vector<QString>({"second.txt", "second.txt"}));
  QFile saved(*dialogs.saveAnswer);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("hello"));
  // Label2 changes only after a save that succeeded.
  EXPECT_EQ(form->Label2->text(), QStringLiteral("下載"));
}

TEST_F(AttachmentTest, FailedCopyIsReportedNotMarkedDownloaded) {
  ScriptedPop3Server server;
  ViewMessageWithParts(server);
  QTemporaryDir folder;
  QListWidgetItem* item = form->ListView2->item(0);
  form->ListView2->setCurrentItem(item);
  // A path inside folders that do not exist makes the copy fail.
  dialogs.saveAnswer = folder.filePath(QStringLiteral("no/such/folder/saved.txt"));
  emit form->ListView2->itemClicked(item);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].error);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("無法儲存檔案：")));
  // The advice and the library's message are separated by a blank line.
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("\n\nCannot create file \"")));
  // A failed copy leaves Label2 unchanged.
  EXPECT_EQ(form->Label2->text(), QStringLiteral("Label2"));
}

// The window's temporary files live as long as something shows them: a
// replaced message's go, the attachment the list still offers stays, and the
// window leaves none behind when it closes.
TEST_F(MailboxTest, AMessagesFilesGoWhenTheNextReplacesItAndWhenTheWindowCloses) {
  ScopedTempDir tmp;
  ScriptedPop3Server server;
  ConnectAndList(server, {"parts", "plain"},
                 script::Join({script::Retr(1, MessageWithParts()),
                               script::Retr(2, Concat(Header("plain"), {"", "no parts"})),
                               script::Retr(1, MessageWithParts())}));
  SelectMessage(0);
  form->Button4->click();
  EXPECT_EQ(tmp.FileCount(), 2) << "both attachments of the message";

  SelectMessage(1);
  form->Button4->click();
  EXPECT_EQ(form->ListView2->count(), 0) << "a message without attachments offers none";
  EXPECT_EQ(tmp.FileCount(), 0) << "nothing offers the first message's files any more";

  // Viewing message 1 again writes its two attachment files anew.
  SelectMessage(0);
  form->Button4->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(tmp.FileCount(), 2) << "the new message's two";
  EXPECT_EQ(Finish(server), "");
  // Destroying the window must also delete the files of the message it still shows.
  form.reset();
  EXPECT_EQ(tmp.FileCount(), 0);
}

}  // namespace

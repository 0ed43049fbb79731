// What the window shows is true: the message shown is the row selected, the
// status line describes the present, outside text cannot steer the display,
// every box speaks Chinese first, a failure leaves no partial file, saved
// files get a plain name and the usual mode, and changed settings reach the
// session.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "StoredSettings.h"
#include "WindowFixture.h"
#include "headers/IdBudget.h"
#include "app/StatusText.h"
#include "app/StringGrid.h"
#include "app/TransferText.h"
#include "app/Unit1Geometry.h"

using namespace pop3script;

namespace {

QString Status(TCommandEnd end) { return QString::fromStdString(CommandEndText(end)); }

bool StartsWith(const QString& text, const char* prefix) { return text.startsWith(QString::fromUtf8(prefix)); }

class TruthTest : public WindowTest {
protected:
  // Login, STAT and LIST for messages of the given sizes, a TOP per message.
  static Pop3Script Listed(const std::vector<std::string>& subjects, const std::vector<std::string>& sizes) {
    Pop3Script session = script::Join({script::Login(), script::Stat(static_cast<int>(subjects.size())),
                                       script::ListAll(sizes)});
    for (std::size_t i = 0; i < subjects.size(); ++i)
      session = script::Join({session, script::Top(static_cast<int>(i) + 1, {"Subject: " + subjects[i]})});
    return session;
  }
  void ConnectAndList(ScriptedPop3Server& server) {
    Connect(server);
    form->Button2->click();
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  }
  QStringList AttachmentItems() const {
    QStringList items;
    for (int i = 0; i < form->ListView2->count(); ++i) items << form->ListView2->item(i)->text();
    return items;
  }
};

// A slow download of row 1 while the user clicks row 2: meanwhile the text
// box says which message is coming; at the end the selection is back on row
// 1, and text, attachments and status line are message 1's.
TEST_F(TruthTest, AViewFillsTheRowItWasStartedFor) {
  const std::vector<std::string> first = MessageWith("one", {{"big30.bin", "first's attachment"}}, 200);
  ScriptedPop3Server server(script::Join(
      {Listed({"one", "two"}, {std::to_string(Joined(first).size()), "100"}),
       {Expect("RETR 1"), SayInPieces(RetrAnswerInPieces(first, 1024))}}));
  ConnectAndList(server);
  SelectMessage(0);

  QString shownWhileComing;
  Watcher watcher([&] {
    if (form->Button4->isEnabled() || !shownWhileComing.isEmpty()) return;
    if (!StartsWith(form->StatusLabel->text(), "下載中：")) return;
    shownWhileComing = form->RichEdit1->toPlainText();
    SelectMessage(1);  // the list stays usable during the download
  });
  form->Button4->click();

  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(shownWhileComing, QStringLiteral("正在讀取第 1 封郵件…"));
  ASSERT_EQ(form->ListView1->selectedItems().size(), 1);
  EXPECT_EQ(form->ListView1->indexOfTopLevelItem(form->ListView1->selectedItems().first()), 0);
  EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("text of one"));
  ASSERT_EQ(form->ListView2->count(), 1);
  EXPECT_TRUE(form->ListView2->item(0)->text().startsWith(QStringLiteral("big30.bin")));
  EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("第 1 封郵件：one"));
  EXPECT_EQ(Finish(server), "");
}

// Esc in the middle of message 2's download after message 1 was shown, then
// a click on row 1: nothing of message 1 stays under it, and the status line
// says the download was stopped and its files went.
TEST_F(TruthTest, AStoppedViewLeavesNoOtherMessageShowing) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  TempFolderForTest useTmp(tmp.path());
  const std::vector<std::string> second = MessageWith("two", {{"b.bin", "cut off"}}, 50);
  const std::string answer = "+OK\r\n" + Joined(second) + ".\r\n";
  ScriptedPop3Server server(script::Join(
      {Listed({"one", "two"}, {"100", std::to_string(answer.size())}),
       script::Retr(1, MessageWith("one", {{"a.txt", "alpha"}})),
       {Expect("RETR 2"), Say(answer.substr(0, answer.size() / 2)), Pause(3000), Say(answer.substr(answer.size() / 2))}}));
  ConnectAndList(server);
  SelectMessage(0);
  form->Button4->click();
  ASSERT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("text of one"));

  SelectMessage(1);
  bool pressed = false;
  Watcher watcher([&] {
    if (pressed || form->Button4->isEnabled() || !StartsWith(form->StatusLabel->text(), "下載中：")) return;
    pressed = true;
    Press(form->ListView1, Qt::Key_Escape);
  });
  form->Button4->click();
  SelectMessage(0);

  EXPECT_TRUE(pressed);
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(form->RichEdit1->toPlainText(), QString());
  EXPECT_EQ(form->ListView2->count(), 0);
  EXPECT_EQ(form->StatusLabel->text(), Status(TCommandEnd::StoppedDownload));
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A bidi override or a control in a sender, a subject, an attachment name or
// the text shows as a visible escape everywhere the window shows it, and
// never reaches the proposed file name.
TEST_F(TruthTest, SteeringCharactersShowAsVisibleEscapes) {
  const std::string rlo = "\xE2\x80\xAE";  // U+202E RIGHT-TO-LEFT OVERRIDE
  const std::string from = "From: \"Evil" + rlo + "moc.elgoog\" <evil@example.com>";
  const std::string subject = "Subject: =?utf-8?b?" +
                              QByteArray::fromStdString("pay " + rlo + "won\x1b[2J").toBase64().toStdString() + "?=";
  std::vector<std::string> message = MessageWith("x", {{"invoice" + rlo + "fdp.exe", "MZ"}});
  message[0] = from;
  message[1] = subject;
  *std::find(message.begin(), message.end(), "Content-Type: text/plain") = "Content-Type: text/plain; charset=utf-8";
  *std::find(message.begin(), message.end(), "text of x") = "look " + rlo + "here";
  ScriptedPop3Server server(script::Join({script::Login(), script::Stat(1), script::ListAll({"300"}),
                                          script::Top(1, {from, subject}), script::Retr(1, message),
                                          script::Retr(1, message)}));
  ConnectAndList(server);
  SelectMessage(0);
  form->Button4->click();
  form->Button6->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(form->ListView2->count(), 1);
  form->ListView2->setCurrentRow(0);
  emit form->ListView2->itemActivated(form->ListView2->item(0));

  const QChar override(0x202E);
  const struct {
    const char* where;
    QString shown;
    const char* escaped;
  } cases[] = {
      {"sender in the list", form->ListView1->topLevelItem(0)->text(1), "Evil\\u202emoc.elgoog"},
      {"subject in the list", form->ListView1->topLevelItem(0)->text(0), "pay \\u202ewon\\x1b[2J"},
      {"subject in Edit1", form->Edit1->text(), "pay \\u202ewon\\x1b[2J"},
      {"sender in Edit2", form->Edit2->text(), "Evil\\u202emoc.elgoog"},
      {"attachment item", form->ListView2->item(0)->text(), "invoice\\u202efdp.exe"},
      {"message text", form->RichEdit1->toPlainText(), "look \\u202ehere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_TRUE(c.shown.contains(QString::fromUtf8(c.escaped))) << c.shown.toStdString();
    EXPECT_FALSE(c.shown.contains(override));
  }
  EXPECT_EQ(dialogs.proposedNames, std::vector<QString>({QStringLiteral("invoicefdp.exe")}));
  EXPECT_EQ(Finish(server), "");
}

// The settings changed while connected: the window asks, and on yes ends the
// session and connects with the new settings (whose mailbox the old list
// did not show); on no the session stays. 連線 on the same server says so
// in Chinese.
TEST_F(TruthTest, ChangedSettingsReachTheSessionWhenTheUserAgrees) {
  TStoredSettingsKeeper keeper;
  ScriptedPop3Server first(script::Join({script::Login(), script::Stat(1), script::ListAll({"100"}),
                                         script::Top(1, {"Subject: old mailbox"})}));
  ScriptedPop3Server second(script::Join({script::Login(), script::Stat(0)}));
  TServerSettings settings;
  settings.Host = "127.0.0.1";
  settings.Username = "alice";
  settings.Port = first.Port();
  SaveServerSettings(settings);
  setenv("MAILREADER_PASSWORD", "secret", 1);
  form->Button1->click();
  ASSERT_EQ(form->Label1->text(), QStringLiteral("連線成功")) << dialogs.OnlyBox();
  form->Button2->click();
  ASSERT_EQ(form->ListView1->topLevelItemCount(), 1);

  form->Button1->click();
  EXPECT_EQ(dialogs.OnlyBox(), "error: 已經連線到這台伺服器，不必再連線。\n\nAlready connected.");
  dialogs.boxes.clear();

  settings.Port = second.Port();
  dialogs.settingsAnswer = settings;
  dialogs.yesAnswer = false;
  form->SettingsButton->click();
  EXPECT_EQ(dialogs.questions, std::vector<QString>({TForm1::kReconnectQuestion}));
  EXPECT_TRUE(form->IdPOP31.IsConnected());
  EXPECT_EQ(form->IdPOP31.Port, first.Port()) << "no: the session stays";

  dialogs.yesAnswer = true;
  form->SettingsButton->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(form->IdPOP31.Port, second.Port());
  EXPECT_EQ(form->Label1->text(), QStringLiteral("連線成功"));
  EXPECT_EQ(form->ListView1->topLevelItemCount(), 0) << "the list was the other mailbox's";
  form->Button2->click();
  EXPECT_EQ(dialogs.OnlyBox(), "message: 信箱內沒有郵件");
  EXPECT_EQ(first.Finish(), "");
  EXPECT_EQ(Finish(second), "");
}

// The status line after each kind of end, and while logging in and listing:
// it never keeps the text of an earlier command.
TEST_F(TruthTest, TheStatusLineDescribesThePresent) {
  ScriptedPop3Server silent(Pop3Script{Pause(3000), Say("+OK late\r\n")});
  ScriptedPop3Server server(std::vector<Pop3Script>{
      script::Join({script::Login(), script::Stat(2), script::ListAll({"100", "100"}), script::Top(1, {"Subject: a"}),
                    {Expect("TOP 2 0"), Pause(300), Say("+OK\r\nSubject: b\r\n\r\n.\r\n")},
                    {Expect("STAT"), Hangup()}}),  // then the server leaves
      script::Login(),
  });
  QStringList seen;
  bool escPressed = false;
  Watcher watcher([&] {
    const QString shown = form->StatusLabel->text();
    if (!shown.isEmpty() && (seen.isEmpty() || seen.last() != shown)) seen << shown;
    if (!escPressed && StartsWith(shown, "已連上 ")) {
      escPressed = true;
      Press(form.get(), Qt::Key_Escape);
    }
  });

  UseServer(silent);
  form->Button1->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(seen.value(0), QStringLiteral("已連上 127.0.0.1:%1，登入中…　按 Esc 停止").arg(silent.Port()));
  EXPECT_EQ(form->StatusLabel->text(), Status(TCommandEnd::Stopped)) << "nothing was downloading";

  const QString where = QStringLiteral("127.0.0.1:%1").arg(server.Port());
  UseServer(server);
  seen.clear();
  form->Button1->click();
  EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("已連線到 %1（不加密）").arg(where));
  form->Button2->click();
  EXPECT_TRUE(seen.filter(QStringLiteral("讀取郵件清單：")).size() > 0) << seen.join('|').toStdString();
  EXPECT_EQ(form->StatusLabel->text(), QString()) << "the list is in: nothing under way";
  form->Button2->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(form->StatusLabel->text(), Status(TCommandEnd::ServerClosed));

  form->Button1->click();
  EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("已連線到 %1（不加密）").arg(where)) << "not the old end";
  EXPECT_EQ(Finish(server), "");
}

TEST(StatusText, ConnectingNamesTheServerAndTheEncryption) {
  EXPECT_EQ(ConnectingText("mail.example.org", 995, TIdTLSMode::Implicit),
            "正在連線到 mail.example.org:995（隱含式 TLS（POP3S））…　按 Esc 停止");
  EXPECT_EQ(ConnectingText("10.0.0.1", 110, TIdTLSMode::Stls), "正在連線到 10.0.0.1:110（STLS（連線後加密））…　按 Esc 停止");
  EXPECT_EQ(ListingText(12, 500), "讀取郵件清單：12 / 500　按 Esc 停止");
}

// A server that sends part of a message and falls silent: the progress shows
// the bytes that came; when the read times out, the partial files are gone at
// once (not at the next command), the status line and the box say why.
TEST_F(TruthTest, ASilentServerLeavesNoPartialFile) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  TempFolderForTest useTmp(tmp.path());
  // Attachments past the in-memory threshold, so both are files by the cut
  // (the second one's Base64 has no padding: the filler lines after it are
  // its content).
  const std::string complete(static_cast<std::size_t>(2 * kPartMemoryBytes), 'c');
  const std::vector<std::string> message = MessageWith("big", {{"a.bin", complete}, {"b.bin", "begun!"}}, 40);
  const std::string answer = "+OK\r\n" + Joined(message) + ".\r\n";
  const std::size_t cut = answer.find("b.bin") + 2200;
  ScriptedPop3Server server(script::Join({Listed({"big"}, {std::to_string(answer.size())}),
                                          {Expect("RETR 1"), Say(answer.substr(0, cut)), Pause(2500)}}));
  ConnectAndList(server);
  SelectMessage(0);
  form->IdPOP31.ReadTimeout = 400;

  QString progressWhileSilent;
  int filesWhileSilent = 0;
  Watcher watcher([&] {
    if (form->Button4->isEnabled()) return;
    const int files = static_cast<int>(QDir(tmp.path()).entryList(QDir::Files).size());
    if (files < 2) return;
    filesWhileSilent = files;
    progressWhileSilent = form->StatusLabel->text();
  });
  form->Button4->click();

  EXPECT_EQ(filesWhileSilent, 2);
  // The bytes that came, less at most the reply's status line.
  const QString count = progressWhileSilent.section(QStringLiteral("下載中："), 1).section(QLatin1Char(' '), 0, 0);
  const long long shown = QString(count).remove(QLatin1Char(',')).toLongLong();
  EXPECT_LE(shown, static_cast<long long>(cut)) << progressWhileSilent.toStdString();
  EXPECT_GE(shown, static_cast<long long>(cut) - 5) << progressWhileSilent.toStdString() << " (" << cut << " bytes came)";
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("伺服器已 60 秒沒有傳來任何資料")));
  EXPECT_EQ(form->StatusLabel->text(), Status(TCommandEnd::TimedOut));
  EXPECT_EQ(form->RichEdit1->toPlainText(), QString());
  EXPECT_FALSE(form->Button1->isHidden());
}

// Saving: a hostile name becomes a plain visible one, the file gets the
// usual mode (not the temporary file's 0600), the next dialog opens in the
// folder used last; a folder that is not there is explained in Chinese.
TEST_F(TruthTest, SavedAttachmentsGetAPlainNameTheUsualModeAndTheLastFolder) {
  TStoredSettingsKeeper keeper;
  StoreSaveFolder(QString());
  ScriptedPop3Server server(script::Join(
      {Listed({"m"}, {"100"}),
       script::Retr(1, MessageWith("m", {{"../../x/evil.txt", "evil"}, {".bash_profile", "rc"}}))}));
  ConnectAndList(server);
  SelectMessage(0);
  form->Button4->click();
  ASSERT_EQ(form->ListView2->count(), 2);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());

  const mode_t mask = umask(022);
  for (int i = 0; i < 2; ++i) {
    form->ListView2->setCurrentRow(i);
    dialogs.saveAnswer = folder.filePath(QStringLiteral("saved%1").arg(i));
    emit form->ListView2->itemActivated(form->ListView2->item(i));
  }
  dialogs.saveAnswer = folder.filePath(QStringLiteral("missing/saved"));
  form->ListView2->setCurrentRow(0);
  emit form->ListView2->itemActivated(form->ListView2->item(0));
  umask(mask);

  EXPECT_EQ(dialogs.proposedNames,
            std::vector<QString>({QStringLiteral("evil.txt"), QStringLiteral("bash_profile"), QStringLiteral("evil.txt")}));
  EXPECT_EQ(dialogs.saveFolders, std::vector<QString>({QString(), folder.path(), folder.path()}));
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(folder.filePath(QStringLiteral("saved0"))).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777u, 0644u);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("無法儲存檔案：")));
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("\n\nCannot create file \""))) << dialogs.OnlyBox();
  EXPECT_EQ(Finish(server), "");
}

// 更新 sends its TOP commands pipelined when the server allows it: this
// server answers nothing until it has all three.
TEST_F(TruthTest, TheGridListsWithPipelinedCommands) {
  ScriptedPop3Server server(script::Join(
      {LoginScript("secret", "+OK\r\nTOP\r\nPIPELINING\r\n.\r\n"),
       {Expect("STAT"), Say("+OK 3 300\r\n"), Expect("TOP 1 0"), Expect("TOP 2 0"), Expect("TOP 3 0"),
        Say("+OK\r\nSubject: one\r\n\r\n.\r\n+OK\r\nSubject: two\r\n\r\n.\r\n+OK\r\nSubject: three\r\n\r\n.\r\n")}}));
  Connect(server);
  form->Button5->click();
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(form->Grid1->Cell(1, 3), QStringLiteral("three"));
  EXPECT_EQ(Finish(server), "");
}

// Return presses the focused settings button as it presses every button.
TEST_F(TruthTest, ReturnPressesTheSettingsButton) {
  Press(form->SettingsButton, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(dialogs.settingsQuestions, 0) << "only the focused button is pressed";
  form->setWindowState(Qt::WindowNoState);
  form->show();
  form->activateWindow();
  form->SettingsButton->setFocus();
  Press(form->SettingsButton, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(dialogs.settingsQuestions, 1);
}

TEST(WindowPlacement, TheWindowLandsOnItsScreen) {
  const QRect screen(0, 0, 1280, 800);
  const struct {
    const char* name;
    QRect frame;
    QRect placed;
  } cases[] = {
      {"fits: stays", QRect(100, 100, 979, 563), QRect(100, 100, 979, 563)},
      {"right edge off: moves left", QRect(372, 195, 979, 563), QRect(301, 195, 979, 563)},
      {"bottom off: moves up", QRect(0, 600, 979, 563), QRect(0, 237, 979, 563)},
      {"above and left: moves in", QRect(-50, -20, 979, 563), QRect(0, 0, 979, 563)},
      {"larger than the screen: top left", QRect(200, 200, 1400, 900), QRect(0, 0, 1400, 900)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceOnScreen(c.frame, screen), c.placed);
  }
  EXPECT_EQ(PlaceOnScreen(QRect(0, 0, 979, 563), QRect(1280, 0, 1024, 768)), QRect(1280, 0, 979, 563))
      << "a second screen's own area";
}

}  // namespace

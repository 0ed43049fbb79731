// The window while commands run and after they end: events keep being
// processed during a download, input to the command controls is dropped
// rather than replayed, Esc stops a download and leaves no file behind, the
// connection state stays true, every attachment of each message is listed,
// and the keyboard reaches every command.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "WindowFixture.h"
#include "headers/IdBudget.h"
#include "app/StringGrid.h"
#include "app/StatusText.h"
#include "app/TransferText.h"

using namespace pop3script;

namespace {

// A session that lists one message of the given size.
Pop3Script ListOne(int size) {
  return script::Join({script::Login(), script::Stat(1), script::ListAll({std::to_string(size)}),
                       script::Top(1, {"From: alice@example.org", "Subject: big"})});
}

// Queues a mouse click on the button, as a user's click waits in the queue.
void QueueClick(QPushButton* button) {
  const QPointF centre = QRectF(button->rect()).center();
  const QPointF global = button->mapToGlobal(centre);
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

int CountOf(const std::string& text, const std::string& word) {
  int count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

class ResponsiveTest : public WindowTest {
protected:
  // Connects and lists the one message of session (which must start with ListOne).
  void ConnectAndListOne(ScriptedPop3Server& server) {
    Connect(server);
    form->Button2->click();
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
    SelectMessage(0);
  }
};

// A download that keeps flowing: events still run (a timer fires, the status
// line shows the progress), and a click queued meanwhile is dropped instead
// of starting a second download once the first has ended.
TEST_F(ResponsiveTest, ASlowDownloadKeepsProcessingEventsAndDropsQueuedClicks) {
  const std::vector<std::string> message = MessageWith("big", {{"data.bin", "0123456789"}}, 200);
  const std::vector<std::string> pieces = RetrAnswerInPieces(message, 1024);
  ASSERT_GT(pieces.size(), 10u);
  const int size = static_cast<int>(Joined(message).size());
  ScriptedPop3Server server(script::Join({ListOne(size), {Expect("RETR 1"), SayInPieces(pieces)}}));
  ConnectAndListOne(server);

  int ticksWhileBusy = 0;
  QStringList progress;
  Watcher watcher([&] {
    if (form->Button4->isEnabled()) return;
    if (++ticksWhileBusy == 1) QueueClick(form->Button4);
    const QString shown = form->StatusLabel->text();
    if (shown.startsWith(QStringLiteral("下載中：")) && (progress.isEmpty() || progress.last() != shown))
      progress << shown;
  });
  form->Button4->click();
  QApplication::processEvents();

  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_GT(ticksWhileBusy, 1) << "events were processed while the message came";
  ASSERT_FALSE(progress.isEmpty());
  const QString total = QString::fromStdString(GroupedCount(size));
  EXPECT_TRUE(progress.last().contains(QStringLiteral(" / ") + total + QStringLiteral(" 位元組（")))
      << progress.last().toStdString();
  EXPECT_TRUE(progress.filter(QRegularExpression(QStringLiteral("（[1-9][0-9]?%）"))).size() > 0)
      << progress.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("第 1 封郵件：big"))
      << "once the message is in, the status line says which it is";
  EXPECT_EQ(form->ListView2->count(), 1);
  EXPECT_EQ(Finish(server), "");
  EXPECT_EQ(CountOf(server.Received(), "RETR"), 1) << "the queued click must not fetch again";
}

// Esc in the middle of an attachment: the connection drops at once, the
// partly written file is removed, the window says what happened and offers
// to connect again; no error box.
TEST_F(ResponsiveTest, EscStopsADownloadAndLeavesNoTemporaryFile) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  TempFolderForTest useTmp(tmp.path());
  // Attachments past the in-memory threshold, so both are files while the
  // second one arrives (its Base64 has no padding: the filler lines after
  // it are its content).
  const std::string complete(static_cast<std::size_t>(2 * kPartMemoryBytes), 'c');
  const std::vector<std::string> message =
      MessageWith("big", {{"first.bin", complete}, {"second.bin", "cut off!!"}}, 50);
  const std::string answer = "+OK\r\n" + Joined(message) + ".\r\n";
  const std::size_t cut = answer.find("second.bin") + 2400;  // well into the second attachment
  ScriptedPop3Server server(script::Join({ListOne(static_cast<int>(answer.size())),
                                          {Expect("RETR 1"), Say(answer.substr(0, cut)), Pause(4000),
                                           Say(answer.substr(cut))}}));
  ConnectAndListOne(server);

  bool pressed = false;
  Watcher watcher([&] {
    if (pressed || form->Button4->isEnabled()) return;
    if (QDir(tmp.path()).entryList(QDir::Files).size() < 2) return;  // both files begun
    pressed = true;
    Press(form->ListView1, Qt::Key_Escape);  // where the focus stays while the buttons are disabled
  });
  form->Button4->click();
  QApplication::processEvents();

  EXPECT_TRUE(pressed);
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  EXPECT_EQ(form->StatusLabel->text(), QString::fromStdString(CommandEndText(TCommandEnd::StoppedDownload)));
  EXPECT_FALSE(form->IdPOP31.IsConnected());
  EXPECT_FALSE(form->Button1->isHidden());
  EXPECT_EQ(form->Label1->text(), TForm1::kDisconnectedText);
  EXPECT_EQ(form->ListView2->count(), 0);
}

// When the server drops the session, the window stops claiming a connection:
// Label1 leaves 連線成功, the connect button returns, every command then says
// "Not Connected." and connecting again works.
TEST_F(ResponsiveTest, ADroppedConnectionShowsTheConnectButtonAgain) {
  ScriptedPop3Server server(std::vector<Pop3Script>{
      script::Join({script::Login(), {Expect("STAT"), Hangup()}}),
      script::Join({script::Login(), script::Stat(0)}),
  });
  Connect(server);
  form->Button2->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("伺服器已關閉連線。")));
  EXPECT_TRUE(dialogs.boxes[0].text.endsWith(QStringLiteral("\n\nConnection Closed Gracefully.")));
  EXPECT_EQ(form->Label1->text(), TForm1::kDisconnectedText);
  EXPECT_FALSE(form->Button1->isHidden());

  for (QPushButton* button : {form->Button2, form->Button5}) {
    SCOPED_TRACE(button->objectName().toStdString());
    dialogs.boxes.clear();
    button->click();
    EXPECT_EQ(dialogs.OnlyBox(), kNotConnectedBox);
  }

  dialogs.boxes.clear();
  form->Button1->click();
  EXPECT_EQ(form->Label1->text(), QStringLiteral("連線成功")) << dialogs.OnlyBox();
  EXPECT_TRUE(form->Button1->isHidden());
  form->Button2->click();
  EXPECT_EQ(dialogs.OnlyBox(), "message: 信箱內沒有郵件");
  EXPECT_EQ(Finish(server), "");
}

// Messages with 3, 0 and 1 attachments viewed in turn: each view lists
// exactly its own attachments, and each can be saved by click, Return or
// double-click (activation) with the right bytes.
TEST_F(ResponsiveTest, EachViewListsEveryAttachmentOfItsOwnMessage) {
  const struct {
    const char* name;
    std::vector<Attachment> attachments;
  } messages[] = {
      {"three", {{"a.txt", "alpha"}, {"b.bin", std::string(2048, 'b')}, {"c.txt", "gamma"}}},
      {"none", {}},
      {"one", {{"only.txt", "single"}}},
  };
  Pop3Script session = script::Join({script::Login(), script::Stat(3), script::ListAll({"100", "100", "100"})});
  for (int number = 1; number <= 3; ++number) session = script::Join({session, script::Top(number, {"Subject: m"})});
  for (int number = 1; number <= 3; ++number)
    session = script::Join({session, script::Retr(number, MessageWith(messages[number - 1].name,
                                                                       messages[number - 1].attachments))});
  ScriptedPop3Server server(session);
  Connect(server);
  form->Button2->click();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());

  const std::function<void(QListWidgetItem*)> saveBy[] = {
      [&](QListWidgetItem* item) { emit form->ListView2->itemClicked(item); },
      [&](QListWidgetItem*) { Press(form->ListView2, Qt::Key_Return); },
      [&](QListWidgetItem* item) { emit form->ListView2->itemActivated(item); },
  };
  for (int number = 1; number <= 3; ++number) {
    const auto& m = messages[number - 1];
    SCOPED_TRACE(m.name);
    SelectMessage(number - 1);
    form->Button4->click();
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
    ASSERT_EQ(form->ListView2->count(), static_cast<int>(m.attachments.size()));
    for (std::size_t i = 0; i < m.attachments.size(); ++i) {
      const Attachment& a = m.attachments[i];
      QListWidgetItem* item = form->ListView2->item(static_cast<int>(i));
      EXPECT_TRUE(item->text().startsWith(QString::fromStdString(a.name + "  (")));
      form->ListView2->setCurrentItem(item);
      dialogs.saveAnswer = folder.filePath(QString::fromStdString(m.name + std::string("-") + a.name));
      dialogs.proposedNames.clear();
      saveBy[i % std::size(saveBy)](item);
      EXPECT_EQ(dialogs.proposedNames, std::vector<QString>({QString::fromStdString(a.name)}));
      QFile saved(*dialogs.saveAnswer);
      ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << a.name;
      EXPECT_EQ(saved.readAll().toStdString(), a.content);
    }
  }
  EXPECT_EQ(form->ListView2->item(0)->text(), QStringLiteral("only.txt  (6 位元組)"));
  EXPECT_EQ(Finish(server), "");
}

// The message text is read-only and lets Tab move on; Tab reaches every
// command; Return presses the button that has the focus.
TEST_F(ResponsiveTest, TheKeyboardReachesEveryCommand) {
  EXPECT_TRUE(form->RichEdit1->isReadOnly());
  EXPECT_TRUE(form->RichEdit1->tabChangesFocus());
  EXPECT_NE(form->RichEdit1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_NE(form->RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  std::vector<QWidget*> chain;
  QWidget* widget = form->ListView1;
  do {
    if (widget->focusPolicy() & Qt::TabFocus) chain.push_back(widget);
    widget = widget->nextInFocusChain();
  } while (widget != form->ListView1 && chain.size() < 50);
  const std::vector<QWidget*> expected = {form->ListView1, form->ListView2, form->RichEdit1, form->Button1,
                                          form->Button2,   form->Button3,   form->Button4,   form->Button5,
                                          form->Grid1,     form->Button6,   form->Edit1,     form->Edit2,
                                          form->Edit3,     form->SettingsButton};
  std::vector<QWidget*> visited;
  for (QWidget* w : chain)
    if (std::find(expected.begin(), expected.end(), w) != expected.end()) visited.push_back(w);
  EXPECT_EQ(visited, expected);

  // Return on the focused 收信: the command runs (and, not connected, says so).
  Press(form->Button2, Qt::Key_Return);
  EXPECT_EQ(dialogs.OnlyBox(), kNotConnectedBox);
}

// Narrow columns cut texts: every cell of the list and the grid carries its
// whole text as tooltip, and the list's columns can be resized.
TEST_F(ResponsiveTest, CutTextsShowWholeInTheirTooltips) {
  const std::string subject = "A subject far too long for its column, " + std::string(80, 'x');
  ScriptedPop3Server server(script::Join({script::Login(), script::Stat(1), script::ListAll({"100"}),
                                          script::Top(1, {"From: alice@example.org", "Subject: " + subject}),
                                          script::Stat(1),
                                          script::Top(1, {"Subject: " + subject})}));
  Connect(server);
  form->Button2->click();
  form->Button5->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  const QTreeWidgetItem* row = form->ListView1->topLevelItem(0);
  for (int column = 0; column < 4; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(row->toolTip(column), row->text(column));
  }
  EXPECT_EQ(row->toolTip(0).toStdString(), subject);
  EXPECT_EQ(form->Grid1->item(1, 1)->toolTip().toStdString(), subject);
  EXPECT_EQ(form->ListView1->header()->sectionResizeMode(0), QHeaderView::Interactive);
  form->setWindowState(Qt::WindowNoState);
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(form->ListView1->header()->length(), form->ListView1->viewport()->width())
      << "the columns fill the list without a horizontal scroll bar";
  EXPECT_EQ(Finish(server), "");
}

}  // namespace

// The window at start, the connect command, failures and the busy guard.
#include <QApplication>
#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "app/StringGrid.h"

using namespace pop3script;

namespace {

// Each control is checked against its name, or against the caption given in the table, and the
// grid must be 5 by 5, empty, with its fixed row and column not selectable.
TEST_F(WindowTest, StartsMinimizedWithItsTextsAndAnEmptyGrid) {
  EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMinimized));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Form1"));
  const struct {
    const char* name;
    QString text;
  } texts[] = {
      {"Label1", form->Label1->text()},   {"Label2", form->Label2->text()},
      {"Edit1", form->Edit1->text()},     {"Edit2", form->Edit2->text()},
      {"Edit3", form->Edit3->text()},     {"信件內容", form->RichEdit1->toPlainText()},
      {"連線", form->Button1->text()},    {"收信", form->Button2->text()},
      {"Button3", form->Button3->text()}, {"查閱內容", form->Button4->text()},
      {"更新", form->Button5->text()},    {"Button6", form->Button6->text()},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    // For controls without a set caption the expected text is the control's own name, e.g.
    // "Label1".
    EXPECT_EQ(t.text, QString::fromUtf8(t.name));
  }

  // Headers are read over every column, so an extra or missing column fails the list comparison.
  QStringList headers;
  for (int column = 0; column < form->ListView1->columnCount(); ++column)
    headers << form->ListView1->headerItem()->text(column);
  EXPECT_EQ(headers, QStringList({"主旨", "寄件者", "日期", "大小"}));
  EXPECT_FALSE(form->ListView1->header()->sectionsClickable());
  EXPECT_EQ(form->ListView1->topLevelItemCount(), 0);
  EXPECT_EQ(form->ListView2->count(), 0);

  // ASSERT stops the test here if the grid has other dimensions, since the loops and item() calls
  // below would then reach cells that do not exist.
  ASSERT_EQ(form->Grid1->RowCount(), 5);
  ASSERT_EQ(form->Grid1->columnCount(), 5);
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column) EXPECT_EQ(form->Grid1->Cell(column, row), QString());
  EXPECT_FALSE(form->Grid1->item(0, 2)->flags().testFlag(Qt::ItemIsSelectable));  // fixed row
  EXPECT_FALSE(form->Grid1->item(3, 0)->flags().testFlag(Qt::ItemIsSelectable));  // fixed column
  // SetCell(2, 3) writes column 2, row 3, which item(3, 2) reads back; that cell lies outside the
  // fixed row and column, so it is selectable.
  form->Grid1->SetCell(2, 3, QStringLiteral("x"));
  EXPECT_TRUE(form->Grid1->item(3, 2)->flags().testFlag(Qt::ItemIsSelectable));  // an ordinary cell
}

// No two controls may share a pixel (the labels size themselves to their text).
void ExpectNoOverlap(const TForm1& form) {
  // Only direct children are compared, so a widget is never paired with a container it sits in; n
  // controls give n(n-1)/2 pairs.
  const QList<QWidget*> controls = form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < controls.size(); ++i)
    for (qsizetype j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
          << controls[i]->objectName().toStdString() << " overlaps " << controls[j]->objectName().toStdString();
}

TEST_F(WindowTest, GrowingTheWindowWidensListView1AndMovesWhatIsBesideIt) {
  // The fixture's window starts minimized; it has to be normal and shown for the layout to give
  // real geometries.
  form->setWindowState(Qt::WindowNoState);
  form->show();
  // Processing events delivers the show and resize events, so the geometries read below are final.
  QApplication::processEvents();
  EXPECT_EQ(form->minimumSize(), QSize(971, 529));
  ExpectNoOverlap(*form);
  // Every direct child's rectangle is recorded so each one can be compared after the resize.
  std::vector<std::pair<QWidget*, QRect>> before;
  for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    before.emplace_back(child, child->geometry());
  const QRect listBefore = form->ListView1->geometry();
  EXPECT_EQ(listBefore, QRect(144, 24, 419, 113));

  // The window grows 200 pixels wide and 50 high.
  form->resize(form->width() + 200, form->height() + 50);
  QApplication::processEvents();

  ExpectNoOverlap(*form);
  const std::vector<QWidget*> besideTheList = {form->Button1, form->Button3, form->SettingsButton};
  // ListView1 widens by 200 and keeps its left edge, so (144, 24, 419x113) becomes (144, 24,
  // 619x113); Button1, Button3 and SettingsButton move 200 right; StatusLabel moves 50 down and
  // widens by 200; every other control stays.
  for (const auto& [child, place] : before) {
    SCOPED_TRACE(child->objectName().toStdString());
    if (child == form->ListView1)
      EXPECT_EQ(child->geometry(), listBefore.adjusted(0, 0, 200, 0));
    else if (std::find(besideTheList.begin(), besideTheList.end(), child) != besideTheList.end())
      EXPECT_EQ(child->geometry(), place.translated(200, 0));
    else if (child == form->StatusLabel)
      EXPECT_EQ(child->geometry(), place.adjusted(0, 50, 200, 50));
    else
      EXPECT_EQ(child->geometry(), place);
  }
}

TEST_F(WindowTest, ConnectShowsSuccessAndButton3ShowsTheConnectButtonAgain) {
  ScriptedPop3Server server(script::Login());
  // UseServer inside Connect puts the default password "secret" in the environment, which the
  // Login script expects.
  Connect(server);
  EXPECT_TRUE(form->Button1->isHidden());
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.passwordQuestions, 0);  // the environment gave the password
  // The label grows to its new text and keeps its place.
  EXPECT_EQ(form->Label1->pos(), QPoint(56, 24));
  // The label's width reaching its size hint shows it was resized to fit the longer text.
  EXPECT_GE(form->Label1->width(), form->Label1->sizeHint().width());

  // Button3 brings Button1 back while Label1 still shows the success text.
  form->Button3->click();
  EXPECT_FALSE(form->Button1->isHidden());
  EXPECT_EQ(form->Label1->text(), QStringLiteral("連線成功"));
}

TEST_F(WindowTest, PasswordComesFromTheMaskedDialogAndCancelSendsNothing) {
  ScriptedPop3Server server(script::Login());
  // A null password unsets MAILREADER_PASSWORD, so the window has to ask the password dialog.
  UseServer(server, nullptr);
  form->Button1->click();  // cancelled: no connection at all
  EXPECT_EQ(dialogs.passwordQuestions, 1);
  // No accepted session shows that the cancel stops before any socket is opened.
  EXPECT_EQ(server.SessionsAccepted(), 0);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("Label1"));

  dialogs.passwordAnswer = "secret";
  form->Button1->click();
  // One question per click: the second click asks again and uses the answer.
  EXPECT_EQ(dialogs.passwordQuestions, 2);
  EXPECT_EQ(form->Label1->text(), QStringLiteral("連線成功"));
  // Finish drops the window's socket and returns the server's problems; an empty string means the
  // script ran exactly as written.
  EXPECT_EQ(Finish(server), "");
}

TEST_F(WindowTest, ConnectWithoutAServerAsksForOneFirst) {
  const TServerSettings stored = LoadStoredServerSettings();
  SaveServerSettings({});
  // The stored settings are restored right after the click, so the checks below cannot leave empty
  // settings behind.
  form->Button1->click();
  SaveServerSettings(stored);
  EXPECT_EQ(dialogs.settingsQuestions, 1);
  EXPECT_EQ(dialogs.passwordQuestions, 0);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_FALSE(form->Button1->isHidden());
}

// One case refuses USER, the other accepts USER and refuses PASS; CAPA is answered -ERR, and the
// script then goes on to USER.
TEST_F(WindowTest, RefusedLoginShowsTheServerTextAndKeepsTheWindow) {
  const struct {
    const char* name;
    Pop3Script session;
  } cases[] = {
      {"USER refused", {Say("+OK ready\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("-ERR no such user\r\n")}},
      {"PASS refused",
       {Say("+OK ready\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("+OK\r\n"), Expect("PASS secret"),
        Say("-ERR [AUTH] Authentication failed.\r\n")}},
  };
  // shown[i] is what follows "-ERR" in case i's last reply, kept with its leading space and CR LF.
  const char* shown[] = {" no such user\r\n", " [AUTH] Authentication failed.\r\n"};
  const QString advice = QStringLiteral("登入失敗：伺服器不接受這個使用者名稱或密碼。");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Clearing the boxes first makes the size check count only this case's box.
    dialogs.boxes.clear();
    ScriptedPop3Server server(cases[i].session);
    UseServer(server);
    form->Button1->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].error);
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Mailreader"));
    // The box text starts with the fixed advice and ends with a blank line and the server's text,
    // e.g. "…\n\n no such user\r\n".
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(advice)) << dialogs.OnlyBox();
    EXPECT_TRUE(dialogs.boxes[0].text.endsWith(QStringLiteral("\n\n") + QString::fromLatin1(shown[i])))
        << "the server's own text follows as it came";
    // Label1 unchanged and Button1 shown and enabled: a refusal leaves the window ready for
    // another try.
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Label1"));
    EXPECT_FALSE(form->Button1->isHidden());
    EXPECT_TRUE(form->Button1->isEnabled());
  }
}

TEST_F(WindowTest, EveryMailboxCommandBeforeConnectingShowsNotConnected) {
  // One row is added by hand, since no server lists messages in this test.
  form->ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{"subject"}));
  SelectMessage(0);  // so the view commands get as far as the connection
  const struct {
    const char* name;
    QPushButton* button;
  } commands[] = {{"Button4", form->Button4}, {"Button6", form->Button6}, {"Button5", form->Button5},
                  {"Button2", form->Button2}};  // Button2 last: it empties ListView1
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    dialogs.boxes.clear();
    c.button->click();
    // OnlyBox compares the single recorded box with the exact text; the button stays enabled after
    // the failure.
    EXPECT_EQ(dialogs.OnlyBox(), kNotConnectedBox);
    EXPECT_TRUE(c.button->isEnabled());
  }
}

TEST_F(WindowTest, CommandButtonsAreDisabledWhileACommandWaits) {
  ScriptedPop3Server server(
      script::Join({script::Login(), {Expect("STAT"), Pause(600), Say("+OK 0 0\r\n")}}));
  Connect(server);
  bool sawDisabled = false;
  // The timer firing inside the click shows that events are processed during the wait, which is
  // what lets the buttons be seen disabled.
  QTimer::singleShot(150, form.get(), [&] {
    sawDisabled = !form->Button2->isEnabled() && !form->Button5->isEnabled() &&
                  !form->ListView2->isEnabled() && !form->Button3->isEnabled();
    form->Button5->click();  // ignored: a second command must not start
  });
  form->Button2->click();
  EXPECT_TRUE(sawDisabled);
  // STAT "+OK 0 0" gives the no-mail message; a single box shows the ignored Button5 click started
  // nothing.
  EXPECT_EQ(dialogs.OnlyBox(), "message: 信箱內沒有郵件");
  EXPECT_TRUE(form->Button2->isEnabled());
  EXPECT_EQ(Finish(server), "");
}

TEST_F(WindowTest, ClosingDuringAWaitDropsTheConnectionQuietly) {
  // The server pauses 3000 ms after STAT, long after the close at 150 ms.
  ScriptedPop3Server server(script::Join({script::Login(), {Expect("STAT"), Pause(3000)}}));
  Connect(server);
  // The window is shown so that close() has something to hide and isVisible can turn false.
  form->show();
  QTimer::singleShot(150, form.get(), [&] { form->close(); });
  form->Button2->click();  // returns once the dropped socket ends the wait
  // This delivers anything the close queued before the checks run.
  QApplication::processEvents();
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->IdPOP31.IsConnected());
}

TEST_F(WindowTest, Base64DecodeOfTheWindowDecodesBig5Words) {
  // The encoded word is replaced by its decoded bytes, four of them from "pKSk5Q==", and the text
  // around it is kept.
  EXPECT_EQ(form->Base64Decode("Re: =?big5?b?pKSk5Q==?= (2)"), "Re: \xA4\xA4\xA4\xE5 (2)");
}

}  // namespace

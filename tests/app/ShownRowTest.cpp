// What the window shows of a message belongs to the row it was read for:
// the text and the attachment list to the row of 查閱內容, the edit boxes to
// the row of Button6, the grid to the numbering of the session of 更新. Shown
// under any other row (another selected, the rows replaced by a listing of a
// later session) it is greyed, says whose it is, and offers nothing to save.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "app/StringGrid.h"

using namespace pop3script;

namespace {

class ShownRowTest : public WindowTest {
protected:
  // Which views are shown as current, e.g. "text:on attachments:off fields:off grid:on".
  std::string Current() const {
    const auto state = [](const char* name, const QWidget* view) {
      return std::string(name) + (view->isEnabled() ? ":on" : ":off");
    };
    return state("text", form->RichEdit1) + " " + state("attachments", form->ListView2) + " " +
           state("fields", form->Edit1) + " " + state("grid", form->Grid1);
  }
  static std::string TopAnswer(const std::string& subject) { return "+OK\r\nSubject: " + subject + "\r\n\r\n.\r\n"; }
};

// Row 1 viewed and its fields copied; then row 2 selected: the text, its
// attachment and the fields are row 1's, so they grey and the status line
// says why. A command run meanwhile (更新) gives the attachment list back to
// no one. Row 1 selected again: they are current again.
TEST_F(ShownRowTest, TheViewAndTheFieldsAreCurrentOnlyUnderTheirRow) {
  const std::vector<std::string> one = MessageWith("one", {{"a.txt", "alpha"}});
  ScriptedPop3Server server(script::Join(
      {script::Login(), script::Stat(2), script::ListAll({"300", "100"}), script::Top(1, {"Subject: one"}),
       script::Top(2, {"Subject: two"}), script::Retr(1, one), script::Retr(1, one), script::Stat(2),
       script::Top(1, {"Subject: one"}), script::Top(2, {"Subject: two"})}));
  Connect(server);
  form->Button2->click();
  SelectMessage(0);
  form->Button4->click();
  form->Button6->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(form->Edit1->text(), QStringLiteral("one"));
  EXPECT_EQ(Current(), "text:on attachments:on fields:on grid:on");

  SelectMessage(1);
  EXPECT_EQ(Current(), "text:off attachments:off fields:off grid:on");
  EXPECT_EQ(form->StatusLabel->text().toStdString(), TForm1::kOtherRowNote.toStdString());
  const std::string tip = TForm1::kOtherRowTip.arg(QStringLiteral("one")).toStdString();
  EXPECT_EQ(form->RichEdit1->toolTip().toStdString(), tip);
  EXPECT_EQ(form->Edit2->toolTip().toStdString(), tip);
  EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("text of one")) << "greyed, not lost";

  form->Button5->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(Current(), "text:off attachments:off fields:off grid:on") << "after a command ends";
  EXPECT_EQ(form->StatusLabel->text().toStdString(), TForm1::kOtherRowNote.toStdString()) << "after a command ends";

  SelectMessage(-1);
  EXPECT_EQ(Current(), "text:off attachments:off fields:off grid:on");

  SelectMessage(0);
  EXPECT_EQ(Current(), "text:on attachments:on fields:on grid:on");
  EXPECT_EQ(form->StatusLabel->text().toStdString(), "");
  EXPECT_EQ(form->RichEdit1->toolTip().toStdString(), "");
  EXPECT_EQ(Finish(server), "");
}

// Without unique ids a row is its number in its session. 收信 again in the
// same session lists the same messages under the same numbers: the row
// selected in the middle of that listing (inside the wait for the next
// header) is the viewed message's, so the text stays current, while the
// attachment list waits for the command to end. After a reconnect another
// client may have deleted mail: the grid's numbers are an earlier session's
// until 更新 fills it again, and once 收信 has replaced the rows, no row is
// the viewed message's.
TEST_F(ShownRowTest, RowsOfALaterSessionAreNotTheRowsTheViewsWereFor) {
  ScriptedPop3Server server(std::vector<Pop3Script>{
      script::Join({script::Login(), script::Stat(2), script::ListAll({"100", "100"}),
                    script::Top(1, {"Subject: one"}), script::Top(2, {"Subject: two"}),
                    script::Retr(1, MessageWith("one", {{"a.txt", "alpha"}})), script::Stat(2),
                    script::ListAll({"100", "100"}), script::Top(1, {"Subject: one"}),
                    {Expect("TOP 2 0"), Pause(300), Say(TopAnswer("two"))}, script::Stat(2),
                    script::Top(1, {"Subject: one"}), script::Top(2, {"Subject: two"})}),
      // "one" was deleted by another client meanwhile
      script::Join({script::Login(), script::Stat(2), script::ListAll({"100", "100"}),
                    script::Top(1, {"Subject: two"}), script::Top(2, {"Subject: three"}), script::Stat(2),
                    script::Top(1, {"Subject: two"}), script::Top(2, {"Subject: three"})}),
  });
  Connect(server);
  form->Button2->click();
  SelectMessage(0);
  form->Button4->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("text of one"));

  std::string whileListing;
  Watcher watcher([&] {
    if (!whileListing.empty() || form->Button2->isEnabled() || form->ListView1->topLevelItemCount() != 1) return;
    SelectMessage(0);
    whileListing = Current();
  });
  form->Button2->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(whileListing, "text:on attachments:off fields:on grid:on");
  EXPECT_EQ(Current(), "text:on attachments:on fields:on grid:on");
  form->Button5->click();

  form->IdPOP31.DropSocket();  // the connection is gone
  Connect(server);
  EXPECT_EQ(Current(), "text:on attachments:on fields:on grid:off") << "the same rows; the grid's numbers are old";
  EXPECT_EQ(form->Grid1->toolTip().toStdString(), TForm1::kOldGridTip.toStdString());

  form->Button2->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(ListView1Row(0)[0], "two");
  for (const int row : {-1, 0, 1}) {
    SCOPED_TRACE(row);
    SelectMessage(row);
    EXPECT_EQ(Current(), "text:off attachments:off fields:on grid:off");
  }
  form->Button5->click();
  EXPECT_EQ(Current(), "text:off attachments:off fields:on grid:on") << "the grid of this session";
  EXPECT_EQ(form->Grid1->toolTip().toStdString(), "");
  EXPECT_EQ(Finish(server), "");
}

}  // namespace

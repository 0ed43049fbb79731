// The window with the local store: the list from the store before any
// connect, reading stored messages offline, and the row that stays its own
// message whatever the server renumbered (another client deleted mail, the
// connection dropped, the message left the server).
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "WindowFixture.h"
#include "app/MailboxRow.h"
#include "app/StringGrid.h"
#include "app/Unit1Geometry.h"
#include "app/StatusText.h"
#include "pop3/IdPOP3UIDL.h"
#include "store/IdMailStore.h"
#include "store/IdMaildir.h"

using namespace pop3script;
using Row = std::vector<std::string>;

namespace {

// The end of a gone row's caption.
const std::string kGone = kGoneMark.toStdString();

// The messages of these tests: each has its subject's text ("text of a").
std::vector<std::string> Mail(const std::string& subject) { return MessageWith(subject, {}); }
std::vector<std::string> HeaderOf(const std::string& subject) {
  const std::vector<std::string> message = Mail(subject);
  return {message.begin(), message.begin() + 5};
}
int SizeOf(const std::string& subject) { return static_cast<int>(Joined(Mail(subject)).size()); }

// A message on the server: its number now and its unique id (its subject).
struct OnServer {
  int number;
  std::string id;
};

Pop3Script UidlAndList(const std::vector<OnServer>& mailbox) {
  std::string uidl = "+OK\r\n", list = "+OK\r\n";
  for (const OnServer& m : mailbox) {
    uidl += std::to_string(m.number) + " " + m.id + "\r\n";
    list += std::to_string(m.number) + " " + std::to_string(SizeOf(m.id)) + "\r\n";
  }
  return {Expect("UIDL"), Say(uidl + ".\r\n"), Expect("LIST"), Say(list + ".\r\n")};
}

// What reading message number (id) into the store asks: its id, its size, the message.
Pop3Script StoredCopyOf(const OnServer& m) {
  const std::string n = std::to_string(m.number);
  return script::Join({{Expect("UIDL " + n), Say("+OK " + n + " " + m.id + "\r\n"), Expect("LIST " + n),
                        Say("+OK " + n + " " + std::to_string(SizeOf(m.id)) + "\r\n")},
                       script::Retr(m.number, Mail(m.id))});
}

class StoreWindowTest : public WindowTest {
protected:
  StoreWindowTest() {
    setenv("MAILREADER_STORE_DIR", root.path().toLocal8Bit().constData(), 1);
    setenv("MAILREADER_USE_STORE", "true", 1);
  }
  ~StoreWindowTest() override {
    form.reset();
    setenv("MAILREADER_USE_STORE", "false", 1);
    unsetenv("MAILREADER_STORE_DIR");
  }

  // The store of alice's mailbox on server, as the window opens it.
  std::unique_ptr<TIdMailStore> Store(const ScriptedPop3Server& server) {
    return std::make_unique<TIdMailStore>(root.path().toStdString(),
                                          TIdStoreAccount{"127.0.0.1", server.Port(), "alice"});
  }
  // Records message id as a listing does (its number comes from Seed); with
  // its whole file when stored.
  static void Keep(TIdMailStore& store, const std::string& id, bool stored) {
    const std::string header = Joined(HeaderOf(id));
    if (!stored) {
      store.Index().PutHeader(id, SizeOf(id), 0, header, RowHeaderOf(header));
      return;
    }
    TIdMaildirFile file(store.Maildir());
    file.Write(Joined(Mail(id)));
    store.Index().PutFile(id, SizeOf(id), 0, header, RowHeaderOf(header), file.Commit(), "");
  }
  struct Kept {
    std::string id;
    bool stored;  // the whole message, not only its header
  };
  // The store of server's mailbox as a listing left it: the messages in the
  // order they arrived; those present are on the server, numbered in this
  // order, the others gone.
  void Seed(const ScriptedPop3Server& server, const std::vector<Kept>& kept, const std::vector<std::string>& present) {
    const std::unique_ptr<TIdMailStore> store = Store(server);
    TIdUniqueIds numbered;
    for (const std::string& id : present) numbered.emplace(static_cast<int>(numbered.size()) + 1, id);
    for (const Kept& k : kept) Keep(*store, k.id, k.stored);
    store->Index().MarkPresent(numbered);
  }
  // The window started anew (as a person starts the program) for server's mailbox.
  void Restart(const ScriptedPop3Server& server) {
    UseServer(server);
    form.reset();
    form = std::make_unique<TForm1>(dialogs, QStringLiteral("Mailreader"));
  }
  std::vector<std::string> Subjects() const {
    std::vector<std::string> subjects;
    for (int i = 0; i < form->ListView1->topLevelItemCount(); ++i)
      subjects.push_back(form->ListView1->topLevelItem(i)->text(0).toStdString());
    return subjects;
  }
  // Clicks 查閱內容 on row index; the text shown, or the box that came instead.
  std::string View(int index) {
    SelectMessage(index);
    dialogs.boxes.clear();
    form->Button4->click();
    if (!dialogs.boxes.empty()) return dialogs.OnlyBox();
    return form->RichEdit1->toPlainText().toStdString();
  }
  static std::string Box(const QString& text) { return "message: " + text.toStdString(); }

  QTemporaryDir root;
};

// Before the password is asked for, the list shows the store's rows in list
// order with the connected listing's texts; a message gone from the server
// says so. Nothing is sent to the server.
TEST_F(StoreWindowTest, StartUpListsTheStoreBeforeAnyConnect) {
  ScriptedPop3Server server;
  Seed(server, {{"gone one", true}, {"second", false}, {"first", true}}, {"first", "second"});
  Restart(server);
  ASSERT_EQ(form->ListView1->topLevelItemCount(), 3);
  EXPECT_EQ(ListView1Row(0), Row({"first", "alice@example.org", "2026-12-15 10:20", "1k"}));
  EXPECT_EQ(ListView1Row(1), Row({"second", "alice@example.org", "2026-12-15 10:20", "1k"}));
  EXPECT_EQ(ListView1Row(2), Row({"gone one" + kGone, "alice@example.org", "2026-12-15 10:20", "1k"}));
  EXPECT_EQ(form->StatusLabel->text().toStdString(), StoredMailboxText(3));
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  EXPECT_EQ(server.SessionsAccepted(), 0);
}

// Without a store to show, the list stays empty as it always was.
TEST_F(StoreWindowTest, WithoutAUsableStoreTheListStaysEmpty) {
  struct Case {
    const char* name;
    std::function<void(const ScriptedPop3Server&)> prepare;
    std::string status;
  };
  const Case cases[] = {
      {"no store for the account", [](const ScriptedPop3Server&) {}, ""},
      {"the settings keep no store",
       [this](const ScriptedPop3Server& server) {
         Seed(server, {{"kept", true}}, {"kept"});
         setenv("MAILREADER_USE_STORE", "false", 1);
       },
       ""},
      {"an index that is no database",
       [this](const ScriptedPop3Server& server) {
         Seed(server, {{"kept", true}}, {"kept"});
         const std::string dir = Store(server)->Dir();
         QFile index(QString::fromStdString(dir + "/index.sqlite"));
         ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
         index.write(QByteArray(4096, 'x'));
       },
       StoreSetAsideText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server server;
    c.prepare(server);
    Restart(server);
    EXPECT_EQ(form->ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(form->StatusLabel->text().toStdString(), c.status);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
    setenv("MAILREADER_USE_STORE", "true", 1);
  }
}

// Offline, a stored message opens from the store, one gone from the server
// too; a row without a stored copy says so in the window's language.
TEST_F(StoreWindowTest, OfflineAStoredMessageOpensAndAnUnstoredRowSaysWhy) {
  ScriptedPop3Server server;
  Seed(server, {{"stored", true}, {"header only", false}, {"left the server", true}}, {"stored", "header only"});
  Restart(server);
  ASSERT_EQ(Subjects(), Row({"stored", "header only", "left the server" + kGone}));
  EXPECT_EQ(View(0), "text of stored");
  EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("第 1 封郵件：stored"));
  EXPECT_EQ(View(1), Box(TForm1::kNotStoredOffline));
  EXPECT_EQ(form->RichEdit1->toPlainText(), QString()) << "no other message's text under this row";
  EXPECT_EQ(View(2), "text of left the server");
  EXPECT_EQ(server.SessionsAccepted(), 0);
}

// The rows came from the store; meanwhile another client deleted message 1
// ("a") and a new one arrived. Connected, a click on a row finds its message
// by its unique id (the server's new numbers), a stored row opens without
// the server; the listing then replaces the rows with the server's numbering
// and the gone ones after them, and every row still opens its own message.
TEST_F(StoreWindowTest, ARenumberedMailboxKeepsEachRowOnItsOwnMessage) {
  ScriptedPop3Server server;
  Seed(server, {{"a", true}, {"b", false}, {"c", false}, {"f", false}, {"d", true}}, {"a", "b", "c", "f"});
  const std::vector<OnServer> now = {{1, "b"}, {2, "c"}, {3, "e"}};
  server.AddSession(script::Join({script::Login(),
                                  // row "c": found by its id, read into the store
                                  script::Stat(3), UidlAndList(now), StoredCopyOf({2, "c"}),
                                  // 收信: only the new message's header is asked for
                                  script::Stat(3), UidlAndList(now), script::Top(3, HeaderOf("e")),
                                  // rows "b" and "e", not stored yet
                                  StoredCopyOf({1, "b"}), StoredCopyOf({3, "e"})}));
  Restart(server);
  ASSERT_EQ(Subjects(), Row({"a", "b", "c", "f", "d" + kGone}));
  Connect(server);

  EXPECT_EQ(View(2), "text of c");
  EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("第 3 封郵件：c"));
  EXPECT_EQ(View(0), "text of a") << "stored: read without the server";
  EXPECT_EQ(View(3), Box(TForm1::kGoneNotStored));
  EXPECT_EQ(Subjects(), Row({"a" + kGone, "b", "c", "f" + kGone, "d" + kGone}));

  dialogs.boxes.clear();
  form->Button2->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(Subjects(), Row({"b", "c", "e", "a" + kGone, "f" + kGone, "d" + kGone}));
  const std::string expected[] = {"text of b", "text of c", "text of e", "text of a", Box(TForm1::kGoneNotStored),
                                  "text of d"};
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(View(row), expected[row]);
  }
  EXPECT_EQ(Finish(server), "");
}

// The view belongs to its message, wherever the listing puts its row: "a"
// viewed offline from the store, then another client deleted it and 收信
// put "b" in the first row and "a" after it, gone. The text is current under
// "a"'s row and greyed under "b"'s.
TEST_F(StoreWindowTest, TheViewFollowsItsMessageToItsNewRow) {
  ScriptedPop3Server server;
  Seed(server, {{"a", true}, {"b", true}}, {"a", "b"});
  server.AddSession(script::Join({script::Login(), script::Stat(1), UidlAndList({{1, "b"}})}));
  Restart(server);
  ASSERT_EQ(View(0), "text of a");
  Connect(server);
  form->Button2->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(Subjects(), Row({"b", "a" + kGone}));
  SelectMessage(1);
  EXPECT_TRUE(form->RichEdit1->isEnabled());
  EXPECT_TRUE(form->ListView2->isEnabled());
  SelectMessage(0);
  EXPECT_FALSE(form->RichEdit1->isEnabled());
  EXPECT_FALSE(form->ListView2->isEnabled());
  EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("text of a"));
  EXPECT_EQ(Finish(server), "");
}

// Connected, the server lists a stored message's id with another size: it
// is another message now, fetched again to replace the stored copy, which
// then opens without the server.
TEST_F(StoreWindowTest, AStoredCopyOfAnotherSizeThanTheServerListsIsFetchedAgain) {
  ScriptedPop3Server server;
  Seed(server, {{"a", true}}, {"a"});
  const std::vector<std::string> edited = Mail("a, edited");
  const std::string size = std::to_string(Joined(edited).size());
  server.AddSession(script::Join({script::Login(), script::Stat(1),
                                  {Expect("UIDL"), Say("+OK\r\n1 a\r\n.\r\n"), Expect("LIST"),
                                   Say("+OK\r\n1 " + size + "\r\n.\r\n"), Expect("UIDL 1"), Say("+OK 1 a\r\n"),
                                   Expect("LIST 1"), Say("+OK 1 " + size + "\r\n")},
                                  script::Retr(1, edited)}));
  Restart(server);
  Connect(server);
  EXPECT_EQ(View(0), "text of a, edited");
  EXPECT_EQ(View(0), "text of a, edited") << "the new copy, read without the server";
  EXPECT_EQ(Finish(server), "");
}

// 更新 fills the grid from the store as 收信 fills the list: only the header
// of the message the store lacks is asked for, and each row is the message
// the server numbers so now.
TEST_F(StoreWindowTest, TheGridAsksOnlyForTheHeadersTheStoreLacks) {
  ScriptedPop3Server server;
  Seed(server, {{"a", true}, {"b", false}}, {"a", "b"});
  server.AddSession(script::Join({script::Login(), script::Stat(3), UidlAndList({{1, "b"}, {2, "new"}, {3, "a"}}),
                                  script::Top(2, HeaderOf("new"))}));
  Restart(server);
  Connect(server);
  form->Button5->click();
  ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
  ASSERT_EQ(form->Grid1->RowCount(), kGridRows);
  const char* subjects[] = {"b", "new", "a"};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(form->Grid1->Cell(1, row).toStdString(), subjects[row - 1]);
    EXPECT_EQ(form->Grid1->Cell(2, row), QStringLiteral("alice@example.org"));
  }
  EXPECT_EQ(Finish(server), "");
}

// The connection drops in the middle of 收信 (the server hangs up instead of
// answering the one TOP it was asked): the list shows the store's rows again,
// named by their ids, rather than an empty list or a few rows numbered by a
// session that is over; they open as they do offline.
TEST_F(StoreWindowTest, AListingCutShortLeavesTheStoredRows) {
  ScriptedPop3Server server;
  Seed(server, {{"a", true}, {"b", false}}, {"a", "b"});
  server.AddSession(script::Join({script::Login(), script::Stat(3), UidlAndList({{1, "a"}, {2, "new"}, {3, "b"}}),
                                  {Expect("TOP 2 0"), Hangup()}}));
  Restart(server);
  Connect(server);
  form->Button2->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes.front().error);
  EXPECT_EQ(Subjects(), Row({"a", "b"}));
  EXPECT_EQ(View(0), "text of a");
  EXPECT_EQ(View(1), Box(TForm1::kNotStoredOffline));
  EXPECT_EQ(Finish(server), "");
}

// The worst moment: the mailbox was listed, the connection dropped, and
// before the reconnect another client deleted message 1, so the server
// numbers the rest anew. A row listed as message 3 must open the message now
// numbered 2 (found by its unique id), never what the server now calls 3.
// Without a store the rows carry no unique id: the window asks for a new
// listing rather than guess.
TEST_F(StoreWindowTest, AfterAReconnectARowNeverOpensTheMessageThatTookItsNumber) {
  const std::vector<OnServer> before = {{1, "a"}, {2, "b"}, {3, "c"}};
  const std::vector<OnServer> after = {{1, "b"}, {2, "c"}, {3, "z"}};
  for (const bool withStore : {true, false}) {
    SCOPED_TRACE(withStore ? "with the store" : "without a store");
    setenv("MAILREADER_USE_STORE", withStore ? "true" : "false", 1);
    ScriptedPop3Server server;
    Pop3Script first = script::Join({script::Login(), script::Stat(3)});
    if (withStore)
      first = script::Join({first, UidlAndList(before)});
    else
      first = script::Join({first, script::ListAll({"100", "100", "100"})});
    for (const OnServer& m : before) first = script::Join({first, script::Top(m.number, HeaderOf(m.id))});
    server.AddSession(script::Join({first, {Hangup()}}));
    Pop3Script second = script::Login();
    if (withStore) second = script::Join({second, script::Stat(3), UidlAndList(after), StoredCopyOf({2, "c"})});
    server.AddSession(second);

    Restart(server);
    Connect(server);
    form->Button2->click();
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.OnlyBox();
    ASSERT_EQ(Subjects(), Row({"a", "b", "c"}));
    form->IdPOP31.DropSocket();  // the connection is gone
    Connect(server);
    EXPECT_EQ(View(2), withStore ? std::string("text of c") : Box(TForm1::kListOutOfDate));
    if (withStore) {
      EXPECT_EQ(Subjects(), Row({"a" + kGone, "b", "c"}));
    }
    EXPECT_EQ(Finish(server), "");
  }
  setenv("MAILREADER_USE_STORE", "true", 1);
}

}  // namespace

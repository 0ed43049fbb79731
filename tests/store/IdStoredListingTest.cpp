// Listing and fetching through the store against the scripted server: UIDL
// and LIST first, TOP only for what the index does not know, the stored copy
// read instead of RETR, a cut RETR that leaves nothing whole, sync fetching
// only what is missing, and servers whose UIDL cannot be trusted or is absent.
#include "store/IdStoredListing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/CliTestFiles.h"
#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "store/IdMailStore.h"
#include "store/IdStoredFetch.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;
namespace fs = std::filesystem;

const std::string kPipelining = "+OK\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n";

Pop3Script Session(const std::string& capa, const Pop3Script& commands) {
  return Join({LoginScript("pw", capa), commands, {Expect("QUIT")}});
}

// "+OK", the lines, ".".
std::string MultiLine(const std::vector<std::string>& lines) {
  std::string answer = "+OK\r\n";
  for (const std::string& line : lines) answer += line + "\r\n";
  return answer + ".\r\n";
}

std::string Header(const std::string& subject) {
  return "+OK\r\nFrom: a@example.org\r\nSubject: " + subject + "\r\nX-Other: 1\r\n\r\n.\r\n";
}

std::string Message(const std::string& subject) {
  return "From: a@example.org\r\nSubject: " + subject + "\r\n\r\nBody of " + subject + "\r\n..dot line\r\n";
}

struct Row {
  int number;
  int size;
  std::string subject;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.number << ", " << row.size << ", \"" << row.subject << "\"}";
}

class StoredListing : public ::testing::Test {
protected:
  void Open(ScriptedPop3Server& server) { OpenLoggedIn(pop3, server); }
  TIdStoredListingCounts List(ScriptedPop3Server& server, int count) {
    Open(server);
    rows.clear();
    ids.clear();
    const TIdStoredListingCounts counts = ListWithStore(
        pop3, store, message, count, TIdStoredListingRow([this](const TIdListedMessage& r, const std::string& id) {
          rows.push_back({r.Number, r.Size, r.Header.Subject});
          ids.push_back(id);
        }));
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
    return counts;
  }
  // The first connect to a mailbox of three messages (uid-a, uid-b, uid-c
  // of 100, 200, 300 octets): all fetched, UIDL and LIST in one write.
  TIdStoredListingCounts ListThree() {
    ScriptedPop3Server first(Session(
        kPipelining,
        {Expect("UIDL"), Expect("LIST"), Say(MultiLine({"1 uid-a", "2 uid-b", "3 uid-c"})),
         Say(MultiLine({"1 100", "2 200", "3 300"})), Expect("TOP 1 0"), Expect("TOP 2 0"), Expect("TOP 3 0"),
         Say(Header("a") + Header("b") + Header("c"))}));
    return List(first, 3);
  }
  // What StoredCopy asks to read message number whole: its id, its size
  // (listed: LIST's answer), the message.
  static Pop3Script ReadWhole(int number, const std::string& id, const std::string& listed,
                              const std::string& subject) {
    const std::string n = std::to_string(number);
    return {Expect("UIDL " + n), Say("+OK " + n + " " + id + "\r\n"), Expect("LIST " + n), Say(listed),
            Expect("RETR " + n), Say("+OK\r\n" + Message(subject) + ".\r\n")};
  }
  // StoredCopy of message 1 in a session of script.
  std::string ReadOnce(const Pop3Script& script) {
    ScriptedPop3Server server(Session("-ERR\r\n", script));
    Open(server);
    const std::string path = StoredCopy(pop3, store, 1);
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
    return path;
  }
  std::vector<std::string> Files(const char* sub) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(store.Maildir().Dir() + sub)) names.push_back(entry.path());
    return names;
  }

  TTempDir root;
  TIdMailStore store{root.Path(), {"127.0.0.1", 110, "alice"}};
  TIdPOP3 pop3;
  TIdMessage message;
  std::vector<Row> rows;
  std::vector<std::string> ids;  // each row's unique id as the listing gave it
};

TEST_F(StoredListing, OnlyNewMessagesAndChangedSizesAreFetchedAgain) {
  TIdStoredListingCounts counts = ListThree();
  EXPECT_EQ(3, counts.Fetched);
  EXPECT_EQ((std::vector<Row>{{1, 100, "a"}, {2, 200, "b"}, {3, 300, "c"}}), rows);

  // Second: a is gone, b unchanged, c has another size, d is new.
  ScriptedPop3Server second(Session(
      kPipelining, {Expect("UIDL"), Expect("LIST"), Say(MultiLine({"1 uid-b", "2 uid-c", "3 uid-d"})),
                    Say(MultiLine({"1 200", "2 333", "3 400"})), Expect("TOP 2 0"), Expect("TOP 3 0"),
                    Say(Header("c changed") + Header("d"))}));
  counts = List(second, 3);
  EXPECT_EQ(2, counts.Fetched);
  EXPECT_EQ(1, counts.FromStore);
  EXPECT_EQ((std::vector<Row>{{1, 200, "b"}, {2, 333, "c changed"}, {3, 400, "d"}}), rows);
  EXPECT_EQ((std::vector<std::string>{"uid-b", "uid-c", "uid-d"}), ids);  // from the index and fetched alike

  const auto gone = store.Index().Find("uid-a");
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->Gone);
  const std::vector<TIdStoredMessage> order = store.Index().InListOrder();
  ASSERT_EQ(4u, order.size());
  EXPECT_EQ("uid-a", order.back().UniqueId);
  EXPECT_EQ(333, store.Index().Find("uid-c")->Size);

  // Third, without pipelining: nothing new, no TOP at all.
  ScriptedPop3Server third(Session("-ERR\r\n", {Expect("UIDL"), Say(MultiLine({"1 uid-b", "2 uid-c", "3 uid-d"})),
                                                Expect("LIST"), Say(MultiLine({"1 200", "2 333", "3 400"}))}));
  counts = List(third, 3);
  EXPECT_EQ(0, counts.Fetched);
  EXPECT_EQ((std::vector<Row>{{1, 200, "b"}, {2, 333, "c changed"}, {3, 400, "d"}}), rows);
}

// A front end's row fields: made from the subject, usable when of that form.
TIdRowFieldsKeeper SubjectKeeper(int& made) {
  return {[&made](const TIdMessage& header) {
            ++made;
            return "fields of " + header.Subject;
          },
          [](std::string_view fields) { return fields.starts_with("fields of "); }};
}

// Rows whose fields the index keeps come back with them and without their
// header; rows without usable fields (kept by a reader that keeps none, or
// of another form) are made from their header and kept; a header recorded
// again forgets fields made from another.
TEST_F(StoredListing, KeptFieldsComeBackAndMissingOnesAreMadeAndKept) {
  ListThree();  // kept no fields
  TIdStoreIndex& index = store.Index();
  for (const char* id : {"uid-a", "uid-b", "uid-c"}) EXPECT_EQ("", index.Find(id)->RowFields) << id;
  index.PutRowFields("uid-b", index.Find("uid-b")->RowHeader, "another form");
  index.PutRowFields("uid-c", index.Find("uid-c")->RowHeader, "fields of c");
  index.PutRowFields("uid-a", "Subject: not a's\r\n", "fields of someone else");  // a's lines changed meanwhile
  EXPECT_EQ("", index.Find("uid-a")->RowFields);

  int made = 0;
  const TIdRowFieldsKeeper keeper = SubjectKeeper(made);
  struct Kept {
    int number;
    std::string subject, fields;
    bool operator==(const Kept&) const = default;
  };
  std::vector<Kept> kept;
  auto listKeeping = [&](const Pop3Script& commands, int count) {
    ScriptedPop3Server server(Session("-ERR\r\n", commands));
    Open(server);
    kept.clear();
    made = 0;
    ListWithStore(pop3, store, message, count, keeper,
                  [&](const TIdListedMessage& row, const std::string&, std::string_view fields) {
                    kept.push_back({row.Number, row.Header.Subject, std::string(fields)});
                  });
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  };
  const Pop3Script known = {Expect("UIDL"), Say(MultiLine({"1 uid-a", "2 uid-b", "3 uid-c"})), Expect("LIST"),
                            Say(MultiLine({"1 100", "2 200", "3 300"}))};
  listKeeping(known, 3);
  EXPECT_EQ((std::vector<Kept>{{1, "a", "fields of a"}, {2, "b", "fields of b"}, {3, "", "fields of c"}}), kept);
  EXPECT_EQ(2, made);
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(std::string("fields of ") + id, index.Find(std::string("uid-") + id)->RowFields);

  listKeeping(Join({{Expect("UIDL"), Say(MultiLine({"1 uid-a", "2 uid-b", "3 uid-c", "4 uid-d"})), Expect("LIST"),
                     Say(MultiLine({"1 100", "2 200", "3 300", "4 400"})), Expect("TOP 4 0"), Say(Header("d"))}}),
              4);
  EXPECT_EQ(1, made);  // only the new message's
  EXPECT_EQ((Kept{4, "d", "fields of d"}), kept.back());
  EXPECT_EQ("fields of d", index.Find("uid-d")->RowFields);

  // The whole message stored with the same row lines keeps the fields;
  // another header (listed again, or another message under the id) does not.
  const TIdStoredMessage c = *index.Find("uid-c");
  index.PutFile("uid-c", 300, 3, index.Header("uid-c"), c.RowHeader, "file-c", "");
  EXPECT_EQ("fields of c", index.Find("uid-c")->RowFields);
  index.PutFile("uid-c", 300, 3, "Subject: other\r\n", "Subject: other\r\n", "file-c", "");
  EXPECT_EQ("", index.Find("uid-c")->RowFields);
  index.PutHeader("uid-d", 400, 4, "Subject: d2\r\n", "Subject: d2\r\n");
  EXPECT_EQ("", index.Find("uid-d")->RowFields);
}

// Another reader of the store changes the index while this listing runs
// (between reading which messages it knows and handing over their rows): a
// message renumbered meanwhile is still found by its id; one whose entry no
// longer has the listed size is a failed row, never another message's row.
TEST_F(StoredListing, AnotherReaderChangingTheIndexMidListing) {
  ListThree();

  ScriptedPop3Server second(Session(
      kPipelining, {Expect("UIDL"), Expect("LIST"), Say(MultiLine({"1 uid-n", "2 uid-a", "3 uid-b", "4 uid-c"})),
                    Say(MultiLine({"1 50", "2 100", "3 200", "4 300"})), Expect("TOP 1 0"), Say(Header("n"))}));
  Open(second);
  std::vector<std::pair<std::string, std::string>> listed;  // subject, error
  const TIdStoredListingCounts counts = ListWithStore(pop3, store, message, 4, [&](const TIdListedMessage& r) {
    listed.emplace_back(r.Error.empty() ? r.Header.Subject : std::string(), r.Error);
    if (r.Number != 1) return;
    TIdMailStore other(root.Path(), {"127.0.0.1", 110, "alice"});
    other.Index().MarkPresent({{2, "uid-b"}, {3, "uid-a"}, {4, "uid-c"}});
    other.Index().PutHeader("uid-c", 999, 4, "Subject: c\r\n", "Subject: c\r\n");
  });
  pop3.CloseSession();
  EXPECT_EQ("", second.Finish());
  EXPECT_EQ(1, counts.Fetched);
  EXPECT_EQ(3, counts.FromStore);
  using Listed = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ((Listed{{"n", ""}, {"a", ""}, {"b", ""}, {"", kStoredRowChanged}}), listed);
}

// Ids that cannot name a message: the message is listed by TOP every time
// and nothing is recorded for it. An id with "/" or ".." is a good id: it is
// recorded, and never becomes part of a file name.
TEST_F(StoredListing, UnusableIdsAreNeverRecorded) {
  const std::string tooLong(71, 'x');
  const Pop3Script commands = {
      Expect("UIDL"),
      Say(MultiLine({"1 twice", "2 twice", "3 ../../etc/passwd", "4 " + tooLong, "5", "0 zero", "9 beyond"})),
      Expect("LIST"),
      Say(MultiLine({"1 10", "2 20", "3 30", "4 40", "5 50"})),
      Expect("TOP 1 0"), Say(Header("one")), Expect("TOP 2 0"), Say(Header("two")), Expect("TOP 3 0"),
      Say(Header("three")), Expect("TOP 4 0"), Say(Header("four")), Expect("TOP 5 0"), Say(Header("five"))};
  ScriptedPop3Server server(Session("-ERR\r\n", commands));
  EXPECT_EQ(5, List(server, 5).Fetched);
  EXPECT_EQ((std::vector<std::string>{"", "", "../../etc/passwd", "", ""}), ids);
  const auto known = store.Index().ByUniqueId();
  ASSERT_EQ(1u, known.size());
  EXPECT_EQ(30, known.at("../../etc/passwd").Size);

  // The slashed id's message read whole: its file is named by the store.
  ScriptedPop3Server read(Session("-ERR\r\n", {Expect("UIDL 3"), Say("+OK 3 ../../etc/passwd\r\n"), Expect("LIST 3"),
                                               Say("+OK 3 30\r\n"), Expect("RETR 3"),
                                               Say("+OK\r\n" + Message("three") + ".\r\n")}));
  Open(read);
  const std::string path = StoredCopy(pop3, store, 3);
  pop3.CloseSession();
  EXPECT_EQ("", read.Finish());
  EXPECT_EQ(store.Maildir().Dir() + "/cur", fs::path(path).parent_path().string());
  EXPECT_EQ(std::string::npos, fs::path(path).filename().string().find("passwd"));
}

TEST_F(StoredListing, AServerWithoutUidlIsListedAsBeforeAndNothingIsRecorded) {
  ScriptedPop3Server server(Session(kPipelining, {Expect("UIDL"), Expect("LIST"), Say("-ERR unknown command\r\n"),
                                                  Say(MultiLine({"1 10", "2 20"})), Expect("TOP 1 0"),
                                                  Expect("TOP 2 0"), Say(Header("one") + Header("two"))}));
  const TIdStoredListingCounts counts = List(server, 2);
  EXPECT_FALSE(counts.UniqueIds);
  EXPECT_EQ((std::vector<Row>{{1, 10, "one"}, {2, 20, "two"}}), rows);
  EXPECT_EQ((std::vector<std::string>{"", ""}), ids);
  EXPECT_TRUE(store.Index().ByUniqueId().empty());

  ScriptedPop3Server read(Session("-ERR\r\n", {Expect("UIDL 1"), Say("-ERR unknown command\r\n")}));
  Open(read);
  EXPECT_EQ("", StoredCopy(pop3, store, 1));
  pop3.CloseSession();
  EXPECT_EQ("", read.Finish());
}

// A UIDL or LIST answer longer than the mailbox STAT gave (and its margin)
// is no answer for it: the listing fails before any row, the rest of the
// answer is left unread with the connection closed, and connecting again
// works.
TEST_F(StoredListing, AnAnswerLongerThanTheCountFailsAndConnectingAgainWorks) {
  std::vector<std::string> tooMany;
  for (int n = 1; n <= 2 + static_cast<int>(kListLinesMargin) + 1; ++n) tooMany.push_back(std::to_string(n) + " 10");
  const std::string ids = MultiLine({"1 uid-a", "2 uid-b"});
  struct Case {
    const char* name;
    std::string uidl, list;  // the answers; an empty list: LIST is never answered
    std::string message;
  };
  const Case cases[] = {
      {"UIDL too long", MultiLine(tooMany), "", "UIDL reply longer than the STAT count"},
      {"LIST too long", ids, MultiLine(tooMany), "LIST reply longer than the STAT count"},
  };
  for (const Case& c : cases) {
    for (const std::string& capa : {std::string("-ERR\r\n"), kPipelining}) {
      SCOPED_TRACE(std::string(c.name) + (capa == kPipelining ? ", pipelined" : ""));
      const bool pipelined = capa == kPipelining;
      Pop3Script commands = {Expect("UIDL")};
      if (pipelined) commands.push_back(Expect("LIST"));
      commands.push_back(Say(c.uidl));
      if (!c.list.empty()) {
        if (!pipelined) commands.push_back(Expect("LIST"));
        commands.push_back(Say(c.list));
      }
      commands.push_back(AwaitClose());
      Pop3Script first = Session(capa, commands);
      first.pop_back();  // no QUIT: the connection is dropped
      ScriptedPop3Server server({first, Session("-ERR\r\n", {Expect("STAT"), Say("+OK 0 0\r\n")})});
      Open(server);
      rows.clear();
      try {
        ListWithStore(pop3, store, message, 2,
                      [this](const TIdListedMessage& r) { rows.push_back({r.Number, r.Size, ""}); });
        ADD_FAILURE() << "no exception";
      } catch (const EIdException& e) {
        EXPECT_EQ(c.message, e.Message());
      }
      EXPECT_TRUE(rows.empty());
      EXPECT_FALSE(pop3.IsConnected());
      pop3.OpenSession();
      EXPECT_EQ(0, pop3.CountMessages());
      pop3.CloseSession();
      EXPECT_EQ("", server.Finish());
    }
  }
  EXPECT_TRUE(store.Index().ByUniqueId().empty());
}

TEST_F(StoredListing, AStoredCopyIsReadWithoutRetrAndACutRetrLeavesNothing) {
  // Cut in the middle of the message: no file in cur/ or tmp/, nothing recorded.
  ScriptedPop3Server cut(Session("-ERR\r\n", {Expect("UIDL 1"), Say("+OK 1 uid-1\r\n"), Expect("LIST 1"),
                                              Say("+OK 1 90\r\n"), Expect("RETR 1"),
                                              Say("+OK\r\nFrom: a@example.org\r\n\r\nhalf"), Hangup()}));
  Open(cut);
  EXPECT_THROW(StoredCopy(pop3, store, 1), EIdException);
  cut.Finish();
  EXPECT_TRUE(Files("/cur").empty());
  EXPECT_TRUE(Files("/tmp").empty());
  EXPECT_TRUE(Files("/new").empty());
  EXPECT_FALSE(store.Index().Find("uid-1"));

  ScriptedPop3Server whole(Session("-ERR\r\n", {Expect("UIDL 1"), Say("+OK 1 uid-1\r\n"), Expect("LIST 1"),
                                                Say("+OK 1 90\r\n"), Expect("RETR 1"),
                                                Say("+OK\r\n" + Message("one") + ".\r\n")}));
  Open(whole);
  const std::string path = StoredCopy(pop3, store, 1);
  pop3.CloseSession();
  EXPECT_EQ("", whole.Finish());
  EXPECT_EQ(std::vector<std::string>{path}, Files("/cur"));
  EXPECT_EQ("From: a@example.org\r\nSubject: one\r\n\r\nBody of one\r\n.dot line\r\n", ReadWholeFile(path));

  ScriptedPop3Server again(
      Session("-ERR\r\n", {Expect("UIDL 1"), Say("+OK 1 uid-1\r\n"), Expect("LIST 1"), Say("+OK 1 90\r\n")}));
  Open(again);
  EXPECT_EQ(path, StoredCopy(pop3, store, 1));
  pop3.CloseSession();
  EXPECT_EQ("", again.Finish());
  // The header came with the message: a listing needs no TOP for it.
  EXPECT_EQ("From: a@example.org\r\nSubject: one\r\n", store.Index().Header("uid-1"));
}

// Reading a stored message asks the server for its size now: the size it was
// stored with, or no answer, reads the stored copy; another size means
// another message under that id, which is fetched and replaces the copy.
TEST_F(StoredListing, AStoredCopyOfAnotherSizeThanListedNowIsFetchedAgain) {
  const std::string stored = ReadOnce(ReadWhole(1, "uid-1", "+OK 1 90\r\n", "one"));
  ASSERT_FALSE(stored.empty());
  struct Case {
    const char* name;
    std::string listed;  // the answer to "LIST 1"
    bool fetched;
  };
  const Case cases[] = {
      {"the size it was stored with", "+OK 1 90\r\n", false},
      {"LIST refused", "-ERR not now\r\n", false},
      {"another size", "+OK 1 95\r\n", true},  // last: it replaces the copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ReadOnce(c.fetched ? ReadWhole(1, "uid-1", c.listed, "two")
                                                : Pop3Script{Expect("UIDL 1"), Say("+OK 1 uid-1\r\n"),
                                                             Expect("LIST 1"), Say(c.listed)});
    const std::string subject = c.fetched ? "two" : "one";
    EXPECT_EQ("From: a@example.org\r\nSubject: " + subject + "\r\n\r\nBody of " + subject + "\r\n.dot line\r\n",
              ReadWholeFile(path));
    EXPECT_EQ(c.fetched, path != stored);
    EXPECT_EQ(std::vector<std::string>{path}, Files("/cur")) << "the replaced copy is gone";
    EXPECT_EQ(c.fetched ? 95 : 90, store.Index().Find("uid-1")->Size);
  }
}

// A listing or a sync that finds a stored message's id with another size
// drops the stored copy's entry; the copy's file goes with it, so the store
// holds no file that nothing names.
TEST_F(StoredListing, AStoredCopyReplacedByAnotherSizeLeavesNoFileBehind) {
  const Pop3Script keepOne = ReadWhole(1, "uid-1", "+OK 1 90\r\n", "one");
  const Pop3Script changed = {Expect("UIDL"), Expect("LIST"), Say(MultiLine({"1 uid-1"})), Say(MultiLine({"1 95"}))};

  ASSERT_FALSE(ReadOnce(keepOne).empty());
  ScriptedPop3Server listing(Session(kPipelining, Join({changed, {Expect("TOP 1 0"), Say(Header("two"))}})));
  List(listing, 1);
  EXPECT_EQ((std::vector<Row>{{1, 95, "two"}}), rows);
  EXPECT_EQ("", store.Index().Find("uid-1")->File);
  EXPECT_TRUE(Files("/cur").empty()) << "the listing removed the replaced copy";

  const std::string before = ReadOnce(keepOne);
  ScriptedPop3Server sync(
      Session(kPipelining, Join({changed, {Expect("RETR 1"), Say("+OK\r\n" + Message("two") + ".\r\n")}})));
  Open(sync);
  EXPECT_EQ(1, SyncStore(pop3, store, 1, TIdSyncOptions()).Fetched);
  pop3.CloseSession();
  EXPECT_EQ("", sync.Finish());
  const std::vector<std::string> files = Files("/cur");
  ASSERT_EQ(1u, files.size()) << "the sync removed the replaced copy";
  EXPECT_NE(before, files[0]);
}

TEST_F(StoredListing, SyncFetchesWhatIsMissingOnceAndPipelinesWithinTheWindow) {
  const std::string kMessages[] = {Message("one"), Message("two"), Message("three")};
  auto size = [&](int n) { return std::to_string(kMessages[n - 1].size()); };
  const std::string list = MultiLine({"1 " + size(1), "2 " + size(2), "3 " + size(3)});
  // Message 2 is stored already; 1 and 3 go out together, 3 is refused.
  ScriptedPop3Server before(Session("-ERR\r\n", {Expect("UIDL 2"), Say("+OK 2 uid-2\r\n"), Expect("LIST 2"),
                                                 Say("+OK 2 " + size(2) + "\r\n"), Expect("RETR 2"),
                                                 Say("+OK\r\n" + kMessages[1] + ".\r\n")}));
  Open(before);
  StoredCopy(pop3, store, 2);
  pop3.CloseSession();
  EXPECT_EQ("", before.Finish());

  ScriptedPop3Server sync(Session(kPipelining, {Expect("UIDL"), Expect("LIST"),
                                                Say(MultiLine({"1 uid-1", "2 uid-2", "3 uid-3"})), Say(list),
                                                Expect("RETR 1"), Expect("RETR 3"),
                                                Say("+OK\r\n" + kMessages[0] + ".\r\n-ERR locked\r\n")}));
  Open(sync);
  std::vector<std::int64_t> progress;
  TIdSyncOptions options;
  options.OnProgress = [&progress](std::int64_t done, std::int64_t) { progress.push_back(done); };
  TIdSyncCounts counts = SyncStore(pop3, store, 3, options);
  pop3.CloseSession();
  EXPECT_EQ("", sync.Finish());
  EXPECT_EQ(1, counts.Fetched);
  EXPECT_EQ(1, counts.Stored);
  EXPECT_EQ(1, counts.Refused);
  EXPECT_EQ(2u, progress.size());
  EXPECT_EQ(2u, Files("/cur").size());

  // A window of one byte: one RETR at a time; then nothing is left to fetch.
  const std::string third = "+OK\r\n" + kMessages[2] + ".\r\n";
  ScriptedPop3Server rest(Session(kPipelining, {Expect("UIDL"), Expect("LIST"),
                                                Say(MultiLine({"1 uid-1", "2 uid-2", "3 uid-3"})), Say(list),
                                                Expect("RETR 3"), Say(third)}));
  Open(rest);
  options.WindowBytes = 1;
  counts = SyncStore(pop3, store, 3, options);
  pop3.CloseSession();
  EXPECT_EQ("", rest.Finish());
  EXPECT_EQ(1, counts.Fetched);
  EXPECT_EQ(3u, Files("/cur").size());

  ScriptedPop3Server nothing(Session(kPipelining, {Expect("UIDL"), Expect("LIST"),
                                                   Say(MultiLine({"1 uid-1", "2 uid-2", "3 uid-3"})), Say(list)}));
  Open(nothing);
  counts = SyncStore(pop3, store, 3, options);
  pop3.CloseSession();
  EXPECT_EQ("", nothing.Finish());
  EXPECT_EQ(0, counts.Fetched);
  EXPECT_EQ(3, counts.Stored);
}

}  // namespace

// Capabilities and the mailbox listing against the scripted server: one LIST
// for every size, TOP n 0 one at a time or pipelined within the window,
// failures of one message, of the server's numbers and of the connection.
#include "pop3/IdPOP3Listing.h"

#include <gtest/gtest.h>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

const std::string kPipelining = "+OK capabilities follow\r\nTOP\r\nPIPELINING\r\nSASL PLAIN\r\n.\r\n";

// Greeting, CAPA answered with capa, login as alice.
Pop3Script Login(const std::string& capa) { return LoginScript("pw", capa); }

std::string Header(int number) {
  return "+OK\r\nSubject: message " + std::to_string(number) + "\r\nFrom: a@example.org\r\n\r\n.\r\n";
}

std::string ListAnswer(int count, int size = 100) {
  std::string answer = "+OK " + std::to_string(count) + " messages\r\n";
  for (int n = 1; n <= count; ++n) answer += std::to_string(n) + " " + std::to_string(size) + "\r\n";
  return answer + ".\r\n";
}

std::string Top(int number) { return "TOP " + std::to_string(number) + " 0"; }

std::string Repeated(const std::string& text, std::int64_t times) {
  std::string all;
  for (std::int64_t i = 0; i < times; ++i) all += text;
  return all;
}

// What a test keeps of a row.
struct Row {
  int number;
  int size;
  std::string subject;
  std::string error;
  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.number << ", " << row.size << ", \"" << row.subject << "\", \"" << row.error << "\"}";
}

class Listing : public ::testing::Test {
protected:
  void Open(ScriptedPop3Server& server) {
    OpenLoggedIn(pop3, server);
  }
  void List(int count, const TIdListingOptions& options = {}) {
    ListMailbox(pop3, message, count, options, [this](const TIdListedMessage& row) {
      rows.push_back({row.Number, row.Size, row.Header.Subject, row.Error});
    });
  }
  TIdPOP3 pop3;
  TIdMessage message;
  std::vector<Row> rows;
};

std::vector<std::string> NumberedCapabilities(int count) {
  std::vector<std::string> names = {"TOP", "PIPELINING", "SASL PLAIN"};
  for (int n = 3; n < count; ++n) names.push_back("X-" + std::to_string(n));
  return names;
}

std::string ManyCapabilities(int count) {
  std::string capa = "+OK\r\n";
  for (const std::string& name : NumberedCapabilities(count)) capa += name + "\r\n";
  return capa + ".\r\n";
}

TEST_F(Listing, CapabilitiesAreKeptForTheSession) {
  struct Case {
    const char* name;
    std::string capa;
    std::vector<std::string> capabilities;
  };
  const Case cases[] = {
      {"announced", kPipelining, {"TOP", "PIPELINING", "SASL PLAIN"}},
      {"refused", "-ERR unknown command\r\n", {}},
      {"none", "+OK\r\n.\r\n", {}},
      {"kMaxCapabilities kept, the rest read and dropped", ManyCapabilities(TIdPOP3::kMaxCapabilities + 3),
       NumberedCapabilities(TIdPOP3::kMaxCapabilities)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server server(Join({Login(c.capa), {Expect("STAT"), Say("+OK 0 0\r\n"), Expect("QUIT")}}));
    Open(server);
    std::vector<std::string> capabilities(pop3.Capabilities().begin(), pop3.Capabilities().end());
    EXPECT_EQ(c.capabilities, capabilities);
    EXPECT_EQ(!c.capabilities.empty(), pop3.HasCapability("pipelining"));
    EXPECT_EQ(!c.capabilities.empty(), pop3.HasCapability("SASL"));
    EXPECT_FALSE(pop3.HasCapability("PIPE"));
    EXPECT_EQ(0, pop3.CountMessages()) << "the session goes on as before";
    pop3.CloseSession();
    EXPECT_EQ(0, pop3.Capabilities().Count());
    EXPECT_EQ("", server.Finish());
  }
}

// Without PIPELINING each command waits for the answer before it; with it the
// server gets every command before it answers any (the script would hang
// otherwise). The rows are the same, and one refused TOP fails its row only.
TEST_F(Listing, OneAtATimeOrPipelinedGiveTheSameRows) {
  const std::string refused = "-ERR no such message\r\n";
  const Pop3Script oneAtATime = Join({Login("-ERR\r\n"), {
      Expect("LIST"), Say(ListAnswer(3)),
      Expect(Top(1)), Say(Header(1)),
      Expect(Top(2)), Say(refused),
      Expect(Top(3)), Say(Header(3)),
      Expect("STAT"), Say("+OK 3 300\r\n"), Expect("QUIT")}});
  const Pop3Script pipelined = Join({Login(kPipelining), {
      Expect("LIST"), Expect(Top(1)), Expect(Top(2)), Expect(Top(3)),
      Say(ListAnswer(3) + Header(1) + refused + Header(3)),
      Expect("STAT"), Say("+OK 3 300\r\n"), Expect("QUIT")}});
  for (const Pop3Script& script : {oneAtATime, pipelined}) {
    SCOPED_TRACE(&script == &oneAtATime ? "one at a time" : "pipelined");
    rows.clear();
    ScriptedPop3Server server(script);
    Open(server);
    List(3);
    EXPECT_EQ(rows, (std::vector<Row>{{1, 100, "message 1", ""},
                                      {2, 100, "", "no such message"},
                                      {3, 100, "message 3", ""}}));
    EXPECT_EQ(3, pop3.CountMessages()) << "still in step";
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

TEST_F(Listing, TheServersSizesFailTheirRowOnly) {
  ScriptedPop3Server server(Join({Login("-ERR\r\n"), {
      Expect("LIST"),
      Say("+OK\r\n1 -5\r\n2 99999999999\r\n3 abc\r\n4 120 extra\r\n6 7\r\n junk\r\n5\r\n.\r\n"),
      Expect(Top(1)), Say(Header(1)), Expect(Top(2)), Say(Header(2)), Expect(Top(3)), Say(Header(3)),
      Expect(Top(4)), Say(Header(4)), Expect(Top(5)), Say(Header(5)), Expect("QUIT")}}));
  Open(server);
  List(5);
  EXPECT_EQ(rows, (std::vector<Row>{{1, -1, "message 1", "Server error: a size of -5 octets is impossible"},
                                    {2, -1, "message 2", "Server error: a size of 99999999999 octets is impossible"},
                                    {3, -1, "message 3", ""},
                                    {4, 120, "message 4", ""},
                                    {5, -1, "message 5", ""}}));
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

// The LIST answer read on its own (as the store reads it, beside UIDL): the
// size of each number, why it has none, and nothing from a refusal.
TEST_F(Listing, TheListAnswerGivesEachNumbersSizeOrWhyItHasNone) {
  ScriptedPop3Server server(Join({Login("-ERR\r\n"), {
      Expect("LIST"), Say("+OK\r\n1 -5\r\n2 120 extra\r\n3 abc\r\n9 7\r\n junk\r\n4 0\r\n.\r\n"),
      Expect("LIST"), Say("-ERR mailbox locked\r\n"), Expect("QUIT")}}));
  Open(server);
  pop3.WriteLine("LIST");
  const TIdListedSizes sizes = ReadListAnswer(pop3, 5);
  EXPECT_EQ(4, sizes.Highest) << "numbers beyond the count are left out";
  EXPECT_EQ("", sizes.Refusal);
  const struct {
    int number;
    int size;
    std::string error;
  } cases[] = {{0, -1, ""},
               {1, -1, "Server error: a size of -5 octets is impossible"},
               {2, 120, ""},
               {3, -1, ""},
               {4, 0, ""},
               {5, -1, ""},
               {9, -1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(c.size, sizes.Size(c.number));
    EXPECT_EQ(c.error, sizes.Error(c.number));
  }

  pop3.WriteLine("LIST");
  const TIdListedSizes refused = ReadListAnswer(pop3, 5);
  EXPECT_EQ("mailbox locked", refused.Refusal);
  EXPECT_EQ(-1, refused.Size(1));
  EXPECT_EQ("", refused.Error(1));
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

// A row's error names what the server sent only up to a short length.
TEST_F(Listing, ServerTextsInARowAreCut) {
  const std::string longText(3 * kMaxRowErrorBytes, 'e');
  const std::string longSize = "-" + std::string(3 * kMaxShownSizeBytes, '7');
  ScriptedPop3Server server(Join({Login("-ERR\r\n"), {
      Expect("LIST"), Say("+OK\r\n1 5\r\n2 " + longSize + "\r\n.\r\n"),
      Expect(Top(1)), Say("-ERR " + longText + "\r\n"), Expect(Top(2)), Say(Header(2)), Expect("QUIT")}}));
  Open(server);
  List(2);
  EXPECT_EQ(rows, (std::vector<Row>{
                      {1, 5, "", longText.substr(0, kMaxRowErrorBytes) + "..."},
                      {2, -1, "message 2",
                       "Server error: a size of " + longSize.substr(0, kMaxShownSizeBytes) + "... octets is impossible"}}));
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

// A row is read from TOP n 0 and the message from RETR n: a malformed header
// ends at the same line in both, so the row shows the fields the opened
// message shows.
TEST_F(Listing, ARowShowsTheFieldsTheOpenedMessageShows) {
  struct Case {
    const char* name;
    std::string header;  // up to and without the blank line
    const char* subject;
    const char* from;
  };
  const Case cases[] = {
      {"a text line ends the header", "Subject: kept\r\nno colon here\r\nFrom: b@example.org\r\n", "kept", ""},
      {"a boundary line ends the header", "Subject: kept\r\n--b\r\nFrom: b@example.org\r\n", "kept", ""},
      {"a stray line is dropped", "Subject: kept\r\nquite From: x\r\nFrom: b@example.org\r\n", "kept",
       "b@example.org"},
      {"a mailbox From line before the header", "From b@example.org Mon Jan  1 00:00:00 2024\r\nSubject: kept\r\n",
       "kept", ""},
      {"lines after the blank line", "Subject: kept\r\n\r\nFrom: b@example.org\r\n", "kept", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows.clear();
    const std::string answer = "+OK\r\n" + c.header + "\r\n.\r\n";
    ScriptedPop3Server server(Join({Login("-ERR\r\n"), {
        Expect("LIST"), Say(ListAnswer(1)), Expect(Top(1)), Say(answer),
        Expect("RETR 1"), Say(answer), Expect("QUIT")}}));
    Open(server);
    std::string rowFrom;
    ListMailbox(pop3, message, 1, {}, [&](const TIdListedMessage& row) {
      rows.push_back({row.Number, row.Size, row.Header.Subject, row.Error});
      rowFrom = row.Header.RawHeaders.HeaderValue("From");  // a row reads its sender from the raw line
    });
    EXPECT_EQ(rows, (std::vector<Row>{{1, 100, c.subject, ""}}));
    EXPECT_EQ(c.from, rowFrom);
    TIdMessage opened;
    ASSERT_TRUE(pop3.FetchMessage(1, opened));
    EXPECT_EQ(c.subject, opened.Subject);
    EXPECT_EQ(c.from, opened.From.Address);
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

TEST_F(Listing, RefusedListFailsEveryRowAndTheListingGoesOn) {
  ScriptedPop3Server server(Join({Login("-ERR\r\n"), {
      Expect("LIST"), Say("-ERR busy\r\n"), Expect(Top(1)), Say(Header(1)), Expect(Top(2)), Say(Header(2)),
      Expect("QUIT")}}));
  Open(server);
  List(2);
  EXPECT_EQ(rows, (std::vector<Row>{{1, -1, "message 1", "busy"}, {2, -1, "message 2", "busy"}}));
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Listing, WithoutSizesOnlyTopIsSent) {
  ScriptedPop3Server server(Join({Login(kPipelining), {
      Expect(Top(1)), Expect(Top(2)), Say(Header(1) + Header(2)), Expect("QUIT")}}));
  Open(server);
  TIdListingOptions options;
  options.Sizes = false;
  List(2, options);
  EXPECT_EQ(rows, (std::vector<Row>{{1, -1, "message 1", ""}, {2, -1, "message 2", ""}}));
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

// The session's failures end the listing. With commands in flight the
// connection is out of step and closed; connecting again works.
TEST_F(Listing, SessionFailuresEndTheListingAndReconnectingWorks) {
  struct Case {
    const char* name;
    std::string capa;
    Pop3Script steps;
    std::string message;
    std::size_t rowsBefore;
  };
  const Case cases[] = {
      {"cut in the middle of a pipeline", kPipelining,
       {Expect("LIST"), Expect(Top(1)), Expect(Top(2)), Expect(Top(3)), Say(ListAnswer(3) + Header(1) + "+OK\r\nSubj"),
        Hangup()},
       "Connection Closed Gracefully.", 1},
      {"count beyond the list", kPipelining,
       {Expect("LIST"), Expect(Top(1)), Expect(Top(2)), Expect(Top(3)), Say(ListAnswer(2)), AwaitClose()},
       "Message count in STAT reply beyond LIST reply", 0},
      {"list longer than the count and its margin", "-ERR\r\n",
       {Expect("LIST"), Say(ListAnswer(3 + static_cast<int>(kListLinesMargin) + 1)), AwaitClose()},
       "LIST reply longer than the STAT count", 0},
      // A header is no longer than its message: an answer to TOP n 0 that
      // goes on past twice the listed size (and the slack) is no header.
      {"TOP answer of lines past its message's size", "-ERR\r\n",
       {Expect("LIST"), Say(ListAnswer(3)), Expect(Top(1)),
        Say("+OK\r\nSubject: s\r\n" + Repeated("X-A: b\r\n", kMessageAnswerSlackBytes / 8 + 100)), AwaitClose()},
       "Reply longer than the message's LIST size", 0},
      {"TOP answer of one line that never ends", "-ERR\r\n",
       {Expect("LIST"), Say(ListAnswer(3)), Expect(Top(1)),
        Say("+OK\r\nSubject: " + std::string(kMaxHeaderFieldBytes + kContentPieceBytes, 's')), AwaitClose()},
       "Reply longer than the message's LIST size", 0},
      {"unrecognised answer", "-ERR\r\n",
       {Expect("LIST"), Say(ListAnswer(3)), Expect(Top(1)), Say("+NO such\r\n"), AwaitClose()},
       "Unrecognized POP3 Response Header:\n\"such\r\n\"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows.clear();
    ScriptedPop3Server server({Join({Login(c.capa), c.steps}),
                               Join({Login("-ERR\r\n"), {Expect("STAT"), Say("+OK 0 0\r\n"), Expect("QUIT")}})});
    Open(server);
    try {
      List(3);
      ADD_FAILURE() << "no exception";
    } catch (const EIdException& e) {
      EXPECT_EQ(c.message, e.Message());
    }
    EXPECT_EQ(c.rowsBefore, rows.size());
    if (pop3.IsConnected()) pop3.CloseSession();
    pop3.OpenSession();
    EXPECT_EQ(0, pop3.CountMessages());
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

// The window grows with the mailbox between its two bounds.
TEST(ListingWindow, GrowsWithTheMailboxWithinItsBounds) {
  using O = TIdListingOptions;
  const std::size_t perMessage = O::kWindowBytesPerMessage;
  const std::pair<int, std::size_t> cases[] = {
      {0, O::kMinWindowBytes},
      {static_cast<int>(O::kMinWindowBytes / perMessage), O::kMinWindowBytes},
      {static_cast<int>(O::kMinWindowBytes / perMessage) + 1, O::kMinWindowBytes + perMessage},
      {static_cast<int>(O::kMaxWindowBytes / perMessage), O::kMaxWindowBytes},
      {static_cast<int>(O::kMaxWindowBytes / perMessage) + 1, O::kMaxWindowBytes},
      {10000000, O::kMaxWindowBytes},
  };
  for (const auto& [count, window] : cases) EXPECT_EQ(window, O::WindowFor(count)) << count;
}

// A server that reads no command until the whole window has arrived still
// gets its answers read: the client sends all that fits before it waits.
TEST_F(Listing, TheWholeWindowGoesOutBeforeTheFirstAnswer) {
  constexpr int kCount = 600;  // "TOP n 0" CR LF: about 7 KB, more than the window
  Pop3Script steps = {Expect("LIST")};
  std::size_t bytes = 6;
  int sent = 0;
  while (sent < kCount && bytes + Top(sent + 1).size() + 2 <= TIdListingOptions::WindowFor(kCount)) {
    bytes += Top(++sent).size() + 2;
    steps.push_back(Expect(Top(sent)));
  }
  ASSERT_LT(sent, kCount);
  std::string answers = ListAnswer(kCount);
  for (int n = 1; n <= kCount; ++n) answers += Header(n);
  steps.push_back(Say(answers));
  for (int n = sent + 1; n <= kCount; ++n) steps.push_back(Expect(Top(n)));
  steps.push_back(Expect("QUIT"));
  ScriptedPop3Server server(Join({Login(kPipelining), steps}));
  Open(server);
  List(kCount);
  ASSERT_EQ(static_cast<std::size_t>(kCount), rows.size());
  EXPECT_EQ((Row{kCount, 100, "message " + std::to_string(kCount), ""}), rows.back());
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

// A server that reads nothing and answers nothing: the client sends no more
// command bytes than the window holds, then waits (bounded here by
// ReadTimeout) instead of blocking in a write.
TEST_F(Listing, CommandsInFlightStayWithinTheWindow) {
  struct Case {
    std::size_t window;
    std::string expected;  // what the client sends after STAT
  };
  const Case cases[] = {
      {0, "LIST\r\n"},
      {5, "LIST\r\n"},
      {6, "LIST\r\n"},
      {24, "LIST\r\nTOP 1 0\r\nTOP 2 0\r\n"},
      {23, "LIST\r\nTOP 1 0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    ScriptedPop3Server server(Join({Login(kPipelining), {Expect("STAT"), Say("+OK 5 500\r\n"), AwaitClose()}}));
    Open(server);
    pop3.ReadTimeout = 200;
    TIdListingOptions options;
    options.WindowBytes = c.window;
    EXPECT_THROW(List(pop3.CountMessages(), options), EIdReadTimeout);
    EXPECT_FALSE(pop3.IsConnected()) << "out of step: closed";
    EXPECT_EQ("", server.Finish());
    const std::string received = server.Received();
    EXPECT_EQ(c.expected, received.substr(received.find("STAT\r\n") + 6));
  }
}

}  // namespace

// Commands and replies on the connection, over an in-memory handler.
#include <gtest/gtest.h>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "pop3/IdTCPClient.h"
#include "support/MemoryHandler.h"

namespace {

TEST(Command, SendCommandWritesTheLineAndReturnsTheCode) {
  TIdTCPClient client;
  // OpenOverMemory returns the peer stream, so the test can see what the client wrote.
  TIdIOHandlerStream& peer = OpenOverMemory(client, "250 OK\r\n");
  // SendCommand adds CR LF to the line, returns the reply's numeric code, and leaves the text
  // after the code in LastReply.
  EXPECT_EQ(250, client.SendCommand("NOOP"));
  EXPECT_EQ("NOOP\r\n", peer.Written());
  EXPECT_EQ("OK", client.LastReply().Text()[0]);
}

TEST(Command, ReadReplySkipsBlankLinesAndJoinsMultiLineReplies) {
  struct Case {
    const char* name;
    const char* input;
    int code;
    std::vector<std::string> text;
    const char* rest;  // the next line after the reply
  };
  // Blank and whitespace-only lines are skipped before and inside a reply. "abc-" continues until
  // "ABC ", whatever the case, and the non-numeric tag makes code 0. A line shorter than a tag,
  // such as "xy", ends the reply with empty text. Each reply stops at its last line, so "next" is
  // still unread.
  const Case cases[] = {
      {"blank-lines-before", "\r\n  \r\n250 OK\r\nnext\r\n", 250, {"OK"}, "next"},
      {"multi-line", "250-first\r\n\r\n250-second\r\n250 last\r\nnext\r\n", 250, {"first", "second", "last"}, "next"},
      {"end-tag-ignores-case", "abc-one\r\nABC two\r\nnext\r\n", 0, {"one", "two"}, "next"},
      {"short-line-ends-it", "250-one\r\nxy\r\nnext\r\n", 250, {"one", ""}, "next"},
      {"lines-are-trimmed", "  250 padded  \r\nnext\r\n", 250, {"padded"}, "next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdTCPClient client;
    OpenOverMemory(client, c.input);
    client.ReadReply();
    EXPECT_EQ(c.code, client.LastReply().NumericCode());
    EXPECT_EQ(c.text, client.LastReply().Text().Lines());
    EXPECT_EQ(c.rest, client.ReadLine());
  }
}

TEST(Command, ANotAllowedCodeRaisesWithTheServerTextAndStaysInStep) {
  TIdTCPClient client;
  OpenOverMemory(client, "550-no\r\n550 way\r\n250 fine\r\n");
  try {
    // 550 is not in the allowed list {250}. The error carries the code and the text lines joined
    // with CR LF. Both lines were read, so the following NOOP meets "250 fine".
    client.SendCommand("RETR 1", 250);
    FAIL() << "no exception";
  } catch (const EIdProtocolReplyError& e) {
    EXPECT_EQ(550, e.ReplyErrorCode());
    EXPECT_STREQ("no\r\nway\r\n", e.what());
  }
  EXPECT_EQ(550, client.LastReply().NumericCode()) << "the refused reply stays";
  EXPECT_EQ(250, client.SendCommand("NOOP", TIdReplyCodes{200, 250}));
}

TEST(Command, CheckReplyAllowsWhatTheListAllows) {
  TIdTCPClient client;
  OpenOverMemory(client, "+OK x\r\n-ERR y\r\n");
  // Allowing code 0 accepts "+OK", whose tag is no number.
  EXPECT_EQ(0, client.SendCommand("A", TIdReplyCode{0})) << "a tag that is no number is code 0";
  EXPECT_EQ(0, client.SendCommand("B", -1)) << "-1 allows every code";
  // An empty list allows any code. A list without the code raises, and negative codes are matched
  // like any other.
  EXPECT_EQ(7, client.CheckReply(7, {}));
  EXPECT_THROW(client.CheckReply(7, {1, 2}), EIdProtocolReplyError);
  EXPECT_EQ(-3, client.CheckReply(-3, {-3}));
}

TEST(Command, ReadNonEmptyLineGivesUpAfterItsAttempts) {
  TIdTCPClient client;
  OpenOverMemory(client, "\r\n \t\r\n  x  \r\n");
  // Both attempts are spent on the empty line and the blank-and-tab line, so the call gives up
  // with "". The next call reaches "  x  ", trimmed to "x".
  EXPECT_EQ("", client.ReadNonEmptyLine(2));
  EXPECT_EQ("x", client.ReadNonEmptyLine(2));
}

// A reply of several lines is bounded in lines and bytes; past either the
// rest is unread and the connection, out of step, is closed.
TEST(Command, AMultiLineReplyIsBounded) {
  // This builds count continuation lines and then "250 end", so lines(n, b) is a reply of n + 1
  // lines. kMaxReplyLines - 1 therefore lands exactly on the line bound.
  const auto lines = [](std::size_t count, std::size_t bytes) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "250-" + std::string(bytes, 'x') + "\r\n";
    return text + "250 end\r\n";
  };
  const auto blanks = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += " \r\n";
    return text;
  };
  // The byte cases count each line as 16000 x's plus four bytes, 16004 in all. Dividing
  // kMaxReplyBytes by that gives a line count: one fewer stays inside the bound and one more
  // passes it.
  const std::size_t lineBytes = 16000;
  struct Case {
    const char* name;
    std::string input;
    bool tooLong;
  };
  const Case cases[] = {
      {"lines at the limit", lines(kMaxReplyLines - 1, 1), false},
      {"one line more", lines(kMaxReplyLines, 1), true},
      {"bytes at the limit", lines(kMaxReplyBytes / (lineBytes + 4) - 1, lineBytes), false},
      {"bytes over the limit", lines(kMaxReplyBytes / (lineBytes + 4) + 1, lineBytes), true},
      // Blank lines are skipped, but not without end.
      {"blank lines before it up to the limit", blanks(kMaxReplyLines - 1) + "250 end\r\n", false},
      {"blank lines before it past the limit", blanks(kMaxReplyLines) + "250 end\r\n", true},
      {"blank lines inside it past the limit", "250-a\r\n" + blanks(kMaxReplyLines) + "250 end\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdTCPClient client;
    OpenOverMemory(client, c.input);
    if (!c.tooLong) {
      client.ReadReply();
      EXPECT_EQ(250, client.LastReply().NumericCode());
      EXPECT_EQ("end", client.LastReply().Text().Lines().back());
      continue;
    }
    try {
      client.ReadReply();
      ADD_FAILURE() << "no exception";
    } catch (const EIdReplyTooLong& e) {
      // The message names both bounds, lines and bytes, whichever one was passed.
      EXPECT_EQ(Format(RSIdText::ReplyTooLong, static_cast<int>(kMaxReplyLines), static_cast<int>(kMaxReplyBytes)),
                e.Message());
    }
    EXPECT_FALSE(client.IsConnected()) << "out of step: closed";
  }
}

TEST(Command, AFailedReadKeepsThePreviousReply) {
  TIdTCPClient client;
  OpenOverMemory(client, "250 first\r\n");
  client.SendCommand("A");
  // "B" meets the end of the in-memory input and raises. The earlier reply "first" is still
  // LastReply.
  EXPECT_THROW(client.SendCommand("B"), EIdConnClosedGracefully);
  EXPECT_EQ("first", client.LastReply().Text()[0]);
}

}  // namespace

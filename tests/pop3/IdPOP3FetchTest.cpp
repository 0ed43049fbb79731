// Fetching messages with TOP and RETR from the scripted server on 127.0.0.1.
#include "pop3/IdPOP3.h"

#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "support/MessageFixtures.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"
#include "support/TestData.h"

namespace {

using namespace pop3script;

// A session logged in as alice, then the given steps, then QUIT.
Pop3Script Session(const Pop3Script& steps) {
  Pop3Script script = AfterLogin(steps);
  script.push_back(Expect("QUIT"));
  // CloseSession sends QUIT, so every script ends with its reply; Finish then has nothing unmet to
  // report.
  script.push_back(Say("+OK bye\r\n"));
  return script;
}

std::string Message(const std::string& name) { return ReadTestData("messages/" + name); }

class Fetching : public ::testing::Test {
protected:
  void Open(ScriptedPop3Server& server) {
    OpenLoggedIn(pop3, server);
  }
  ScopedTempDir temp;
  TIdPOP3 pop3;
  TIdMessage message;
};

TEST_F(Fetching, HeaderWithTopAndMessageWithRetr) {
  const std::string mixed = Message("mixed.eml");
  // The header is everything up to and including the first "\n\n".
  const std::string header = mixed.substr(0, mixed.find("\n\n") + 2);
  // The RETR reply comes as two separate sends, its status line and then the message, so the
  // client has to join them into one reply.
  ScriptedPop3Server server(Session({
      Expect("TOP 2 0"), Say("+OK header follows\r\n" + Pop3Lines(header)),
      Expect("RETR 2"), SayInPieces({"+OK message follows\r\n", Pop3Lines(mixed)}),
      Expect("STAT"), Say("+OK 2 2000\r\n"),
  }));
  Open(server);

  EXPECT_TRUE(pop3.FetchHeader(2, message));
  EXPECT_EQ("Mixed", message.Subject);
  EXPECT_EQ("Alice Example", message.From.Name);
  // TOP n 0 asks for no body lines, so the body is empty; the header line count is kept to compare
  // with what RETR gives.
  EXPECT_EQ(0, message.Body.Count());
  const int headerLines = message.RawHeaders.Count();

  // The message is cleared first, because fetching into a used message adds header lines to the
  // old ones, as the last test shows.
  message.ClearMessage();
  EXPECT_TRUE(pop3.FetchMessage(2, message));
  EXPECT_EQ(headerLines, message.RawHeaders.Count());
  ASSERT_EQ(2, message.Parts.Count());
  EXPECT_EQ(ReadTestData("messages/mixed-data.bin"),
            AttachmentBytes(*message.Parts.ItemAs<TIdAttachment>(1)));
  // STAT only gets its own reply if each earlier multi-line reply was read through its closing
  // dot.
  EXPECT_EQ(2, pop3.CountMessages()) << "the connection is in step after the fetches";
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Fetching, EveryFixtureOverTheWire) {
  const struct {
    const char* file;
    const char* subject;
    int parts;
  } fixtures[] = {{"plain.eml", "Plain text", 0},          {"mixed.eml", "Mixed", 2},
                  {"nested.eml", "Nested", 4},             {"base64-single.eml", "Single Base64", 1},
                  {"qp-single.eml", "Single QP", 1},       {"uuencode.eml", "Uuencoded", 2},
                  {"xxencode.eml", "Xxencoded", 2},        {"multipart-8bit.eml", "Eight bit", 2}};
  Pop3Script steps;
  int number = 0;
  for (const auto& f : fixtures) {
    const std::string retr = "RETR " + std::to_string(++number);
    steps.push_back(Expect(retr));
    steps.push_back(Say("+OK\r\n" + Pop3Lines(Message(f.file))));
  }
  ScriptedPop3Server server(Session(steps));
  Open(server);
  // The fetch numbers restart at 1, so they match the RETR commands built in the first loop.
  number = 0;
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.file);
    message.ClearMessage();
    ASSERT_TRUE(pop3.FetchMessage(++number, message));
    EXPECT_EQ(f.subject, message.Subject);
    EXPECT_EQ(f.parts, message.Parts.Count());
  }
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Fetching, RefusedCommands) {
  ScriptedPop3Server server(Session({
      Expect("RETR 9"), Say("-ERR no such message\r\n"),
      Expect("TOP 9 0"), Say("-ERR no such message\r\n"),
      Expect("RETR 1"), Say("+OK\r\nSubject: only a header\r\n.\r\n"),
  }));
  Open(server);
  message.Subject = "untouched";
  // A refused RETR returns false and leaves the message as it was, while the same refusal to TOP
  // raises EIdProtocolReplyError carrying the server's text.
  EXPECT_FALSE(pop3.FetchMessage(9, message));
  EXPECT_EQ("untouched", message.Subject);
  try {
    pop3.FetchHeader(9, message);
    FAIL() << "no error";
  } catch (const EIdProtocolReplyError& e) {
    EXPECT_EQ(2, e.ReplyErrorCode());
    EXPECT_NE(std::string::npos, std::string(e.what()).find("no such message")) << e.what();
  }
  EXPECT_EQ(0, message.RawHeaders.Count());
  // The reply has no blank line, so the header runs up to the closing dot and the body stays
  // empty.
  EXPECT_TRUE(pop3.FetchMessage(1, message)) << "a message that ends inside its header";
  EXPECT_EQ("only a header", message.Subject);
  EXPECT_EQ(0, message.Body.Count());
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Fetching, TwoHeadersIntoOneMessageKeepTheFirstFields) {
  ScriptedPop3Server server(Session({
      Expect("TOP 1 0"), Say("+OK\r\nSubject: first\r\n\r\n.\r\n"),
      Expect("TOP 2 0"), Say("+OK\r\nSubject: second\r\n\r\n.\r\n"),
  }));
  Open(server);
  pop3.FetchHeader(1, message);
  pop3.FetchHeader(2, message);
  // Two header fetches without clearing give two raw header lines, but the parsed Subject keeps
  // the first value.
  EXPECT_EQ(2, message.RawHeaders.Count());
  EXPECT_EQ("first", message.Subject);
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

}  // namespace

// A failure that leaves part of the server's answer unread (a reply line
// over the limit, a message cut off half-way) closes
// the connection: the next command fails with "Not Connected" instead of
// reading the rest of the old answer as its reply, and connecting again works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"
#include "pop3/IdPOP3.h"
#include "support/MessageFixtures.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

Pop3Script WellBehavedSession() {
  Pop3Script script = AfterLogin({Expect("STAT"), Say("+OK 3 300\r\n"), Expect("QUIT"), Say("+OK bye\r\n")});
  return script;
}

enum class TCommand { Count, Fetch };

struct Case {
  const char* name;
  TCommand command;
  Pop3Script steps;  // after the login, answering the command
};

TEST(OutOfStep, AFailureThatLeavesAnswerUnreadClosesTheConnection) {
  ScopedTempDir temp;
  const std::string longReply = "+OK " + std::string(TIdTCPConnection::kDefaultMaxLineLength + 10, '9') + "\r\n";
  const Case cases[] = {
      {"reply line over the limit", TCommand::Count, {Expect("STAT"), Say(longReply), Say("+OK 2 200\r\n")}},
      {"message cut off", TCommand::Fetch, {Expect("RETR 1"), Say("+OK\r\nSubject: cut\r\n\r\nhalf a bo"), Hangup()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3Script script = AfterLogin(c.steps);
    ScriptedPop3Server server(script);
    TIdPOP3 pop3;
    OpenLoggedIn(pop3, server);
    TIdMessage message;
    if (c.command == TCommand::Count)
      EXPECT_THROW(pop3.CountMessages(), EIdException);
    else
      EXPECT_THROW(pop3.FetchMessage(1, message), EIdException);
    EXPECT_FALSE(pop3.IsConnected());
    try {
      pop3.CountMessages();
      ADD_FAILURE() << "a command after the failure was sent";
    } catch (const EIdNotConnected& e) {
      EXPECT_STREQ(RSIdText::NotConnected, e.what());
    }
    server.Finish();  // the server's side of the broken session is not the point
    server.AddSession(WellBehavedSession());
    ASSERT_NO_THROW(pop3.OpenSession());
    EXPECT_EQ(3, pop3.CountMessages());
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

// A "begin" line that no encoded line follows is text, not a uuencoded
// file: the message reads to its end and the session stays in step.
TEST(OutOfStep, ABeginLineOfProseIsTextAndTheSessionGoesOn) {
  ScopedTempDir temp;
  Pop3Script script = AfterLogin(
      {Expect("RETR 1"), Say("+OK\r\nSubject: uue\r\n\r\nbegin 644 a.bin\r\n{{{{ not uuencode\r\n+OK 2 200\r\nmore\r\n.\r\n"),
       Expect("STAT"), Say("+OK 3 300\r\n"), Expect("QUIT"), Say("+OK bye\r\n")});
  ScriptedPop3Server server(script);
  TIdPOP3 pop3;
  OpenLoggedIn(pop3, server);
  TIdMessage message;
  ASSERT_TRUE(pop3.FetchMessage(1, message));
  EXPECT_EQ((std::vector<std::string>{"begin 644 a.bin", "{{{{ not uuencode", "+OK 2 200", "more"}),
            message.Body.Lines());
  EXPECT_EQ(0, message.Parts.Count());
  EXPECT_EQ(3, pop3.CountMessages());
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

}  // namespace

// POP3 sessions against the scripted server on 127.0.0.1.
#include "pop3/IdPOP3.h"

#include <gtest/gtest.h>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

// The password is distinctive so that the last test can search every status text and error message
// for it.
const char* const kPassword = "s3cr3t-Pa55";

class Pop3Session : public ::testing::Test {
protected:
  // A client aimed at server, logging in as alice.
  void Aim(const ScriptedPop3Server& server) { AimAt(pop3, server, kPassword); }
  // The greeting and USER/PASS login, as a script prefix.
  static Pop3Script Login() { return LoginScript(kPassword); }
  // There is one client per test, and several tests reopen it in a loop after a failed session.
  TIdPOP3 pop3;
};

// These are the values a new client starts with, checked before any setter runs.
TEST_F(Pop3Session, DefaultsArePort110AndNoAPOP) {
  EXPECT_EQ(110, pop3.Port);
  EXPECT_FALSE(pop3.APOP);
  EXPECT_EQ(16384, pop3.MaxLineLength);
  EXPECT_EQ(maException, pop3.MaxLineAction);
  EXPECT_EQ(0, pop3.ReadTimeout);
}

// STAT "+OK 2 320" gives a count of 2, and LIST 1 "+OK 1 1200" gives a size of 1200. LastReply
// then holds the LIST reply, and its first word, the message number 1, is its code.
TEST_F(Pop3Session, LoginCountSizeQuit) {
  ScriptedPop3Server server(Join({Login(), {
      Expect("STAT"), Say("+OK 2 320\r\n"),
      Expect("LIST 1"), Say("+OK 1 1200\r\n"),
      Expect("QUIT"), Say("+OK bye\r\n"),
  }}));
  Aim(server);
  pop3.OpenSession();
  EXPECT_TRUE(pop3.IsConnected());
  EXPECT_EQ(2, pop3.CountMessages());
  EXPECT_EQ(1200, pop3.MessageSize(1));
  EXPECT_EQ(1, pop3.LastReply().NumericCode());
  EXPECT_EQ("1", pop3.LastReply().TextCode());
  pop3.CloseSession();
  EXPECT_FALSE(pop3.IsConnected());
  EXPECT_EQ("", server.Finish());
}

// Username and Password set after Aim replace alice and kPassword. CAPA refused with -ERR leaves
// the login to APOP.
TEST_F(Pop3Session, APOPSendsTheDigestOfTimestampAndPassword) {
  // The example of RFC 1939, section 7.
  ScriptedPop3Server server({
      Say("+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>\r\n"),
      Expect("CAPA"), Say("-ERR\r\n"),
      Expect("APOP mrose c4c9334bac560ecc979e58001b3e22fb"), Say("+OK maildrop has 1 message (369 octets)\r\n"),
  });
  Aim(server);
  pop3.Username = "mrose";
  pop3.Password = "tanstaaf";
  pop3.APOP = true;
  pop3.OpenSession();
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Pop3Session, APOPWithoutATimestampClosesTheSession) {
  // Neither greeting has a timestamp: one has no '<' at all, and the other opens one and never
  // closes it. Both end the session with QUIT before any login.
  for (const char* greeting : {"+OK ready\r\n", "+OK ready <no-end\r\n"}) {
    SCOPED_TRACE(greeting);
    ScriptedPop3Server server({Say(greeting), Expect("CAPA"), Say("-ERR\r\n"), Expect("QUIT")});
    Aim(server);
    pop3.APOP = true;
    try {
      pop3.OpenSession();
      FAIL() << "no exception";
    } catch (const EIdException& e) {
      EXPECT_STREQ("Server do not support APOP (no timestamp)", e.what());
    }
    EXPECT_FALSE(pop3.IsConnected());
    EXPECT_EQ("", server.Finish());
  }
}

TEST_F(Pop3Session, ARefusedGreetingOrLoginClosesTheSessionWithQuit) {
  struct Case {
    const char* name;
    Pop3Script script;
    const char* message;
  };
  // -ERR at each stage gives reply error code 2, and what() holds the text after the tag with its
  // leading space and CR LF. Every case expects QUIT after it.
  const Case cases[] = {
      {"greeting", {Say("-ERR go away\r\n"), Expect("QUIT")}, " go away\r\n"},
      {"user", {Say("+OK\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("-ERR unknown\r\n"), Expect("QUIT")}, " unknown\r\n"},
      {"pass",
       {Say("+OK\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("+OK\r\n"), ExpectPrefix("PASS "),
        Say("-ERR [AUTH] Authentication failed.\r\n"), Expect("QUIT")},
       " [AUTH] Authentication failed.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server server(c.script);
    Aim(server);
    try {
      pop3.OpenSession();
      FAIL() << "no exception";
    } catch (const EIdProtocolReplyError& e) {
      EXPECT_EQ(2, e.ReplyErrorCode());
      EXPECT_STREQ(c.message, e.what());
    }
    EXPECT_FALSE(pop3.IsConnected());
    EXPECT_EQ("", server.Finish());
  }
}

TEST_F(Pop3Session, AGreetingThatIsNeitherOkNorErr) {
  // The greeting is an IMAP one. The exception quotes the reply with its leading "* OK" left out,
  // and QUIT follows.
  ScriptedPop3Server server({Say("* OK IMAP4rev1 ready\r\n"), Expect("QUIT")});
  Aim(server);
  try {
    pop3.OpenSession();
    FAIL() << "no exception";
  } catch (const EIdException& e) {
    EXPECT_STREQ("Unrecognized POP3 Response Header:\n\" IMAP4rev1 ready\r\n\"", e.what());
  }
  EXPECT_FALSE(pop3.IsConnected());
  EXPECT_EQ("", server.Finish());
}

TEST_F(Pop3Session, TagsInLowerCaseAreRecognised) {
  // Every tag is in mixed case. The lower-case -err to STAT still fails the call, and CloseSession
  // still sends QUIT.
  ScriptedPop3Server server({Say("+ok hi\r\n"), Expect("CAPA"), Say("-err\r\n"), Expect("USER alice"), Say("+oK\r\n"), ExpectPrefix("PASS "),
                             Say("+Ok\r\n"), Expect("STAT"), Say("-err locked\r\n"), Expect("QUIT")});
  Aim(server);
  pop3.OpenSession();
  EXPECT_THROW(pop3.CountMessages(), EIdProtocolReplyError);
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

// Each reply goes to STAT and then to LIST 7. The cases trace how the two numbers are read: "+OK 3
// abc" counts 3 with size -1, "+OK 5" gives no count but size 5, and bare "+OK" gives count 0 and
// size -1.
TEST_F(Pop3Session, StatAndListReplies) {
  struct Case {
    const char* name;
    const char* reply;
    int count;       // CountMessages, or one of the failures below
    int size;        // MessageSize of the same reply
  };
  constexpr int kNotANumber = -99;
  constexpr int kImpossible = -98;  // more messages than any mailbox holds
  // 10000000 equals kMaxMessageCount and is accepted, and one more is refused as impossible.
  // 2147483648, one past the largest 32-bit int, fails to convert at all.
  const Case cases[] = {
      {"normal", "+OK 2 320", 2, 320},
      {"empty-mailbox", "+OK 0 0", 0, 0},
      {"no-space", "+OK 5", kNotANumber, 5},
      {"not-a-number", "+OK 3 abc", 3, -1},
      {"tag-only", "+OK", 0, -1},
      {"junk-count", "+OK many 12", kNotANumber, 12},
      {"largest-count", "+OK 10000000 12", kMaxMessageCount, 12},
      {"count-beyond-any-mailbox", "+OK 10000001 12", kImpossible, 12},
      {"count-beyond-int", "+OK 2147483648 12", kNotANumber, 12},
  };
  Pop3Script script = Login();
  for (const Case& c : cases) {
    // The order, STAT then LIST 7 for each case, must match the calls in the second loop:
    // CountMessages then MessageSize(7).
    for (const char* command : {"STAT", "LIST 7"}) {
      script.push_back(Expect(command));
      script.push_back(Say(std::string(c.reply) + "\r\n"));
    }
  }
  script.push_back(Expect("QUIT"));
  ScriptedPop3Server server(script);
  Aim(server);
  pop3.OpenSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // EConvertError is caught first, so an impossible count that failed as no number is told apart
    // from the range error.
    if (c.count == kNotANumber) {
      EXPECT_THROW(pop3.CountMessages(), EConvertError);
    } else if (c.count == kImpossible) {
      try {
        pop3.CountMessages();
        ADD_FAILURE() << "an impossible count was taken";
      } catch (const EConvertError&) {
        ADD_FAILURE() << "an impossible count failed as no number";
      } catch (const EIdException& e) {
        EXPECT_STREQ("Server error: a message count of 10000001 is impossible", e.what());
      }
    } else {
      EXPECT_EQ(c.count, pop3.CountMessages());
    }
    EXPECT_EQ(c.size, pop3.MessageSize(7));
  }
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Pop3Session, ARefusedCommandOrUnknownReplyKeepsTheSessionOpen) {
  // -ERR fails MessageSize and an unrecognized reply fails CountMessages, yet neither closes the
  // connection. The next STAT reads its own reply.
  ScriptedPop3Server server(Join({Login(), {
      Expect("LIST 9"), Say("-ERR no such message\r\n"),
      Expect("STAT"), Say("what?\r\n"),
      Expect("STAT"), Say("+OK 1 10\r\n"),
      Expect("QUIT"),
  }}));
  Aim(server);
  pop3.OpenSession();
  try {
    pop3.MessageSize(9);
    FAIL() << "no exception";
  } catch (const EIdProtocolReplyError& e) {
    EXPECT_EQ(2, e.ReplyErrorCode());
    EXPECT_STREQ(" no such message\r\n", e.what());
  }
  EXPECT_THROW(pop3.CountMessages(), EIdException);
  EXPECT_TRUE(pop3.IsConnected());
  EXPECT_EQ(1, pop3.CountMessages());
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Pop3Session, AServerThatClosesMidReply) {
  // The reply stops mid-line and the server hangs up. The read raises EIdConnClosedGracefully and
  // the client is left disconnected, with no QUIT in the script.
  ScriptedPop3Server server(Join({Login(), {Expect("STAT"), Say("+OK 2 3"), Hangup()}}));
  Aim(server);
  pop3.OpenSession();
  EXPECT_THROW(pop3.CountMessages(), EIdConnClosedGracefully);
  EXPECT_FALSE(pop3.IsConnected());
  EXPECT_EQ("", server.Finish());
}

TEST_F(Pop3Session, AReplySplitAcrossSendsIsReadWhole) {
  // The pieces join to "+OK 42 1\r\n", so the count is 42 only if the client reads on until CR LF.
  ScriptedPop3Server server(Join({Login(), {
      Expect("STAT"), SayInPieces({"+O", "K 4", "2 1", "\r", "\n"}),
      Expect("QUIT"),
  }}));
  Aim(server);
  pop3.OpenSession();
  EXPECT_EQ(42, pop3.CountMessages());
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Pop3Session, AfterThePeerClosedANewSessionOpens) {
  // The server takes two sessions in order. The first hangs up right after the login and the
  // second serves STAT, and the same object opens the second after the first failed.
  ScriptedPop3Server server({Join({Login(), {Hangup()}}), Join({Login(), {Expect("STAT"), Say("+OK 3 30\r\n")}})});
  Aim(server);
  pop3.OpenSession();
  EXPECT_THROW(pop3.CountMessages(), EIdConnClosedGracefully);
  pop3.OpenSession();
  EXPECT_EQ(3, pop3.CountMessages());
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Pop3Session, OpenSessionOnAnOpenSessionRaisesAlreadyConnected) {
  ScriptedPop3Server server(Join({Login(), {Expect("STAT"), Say("+OK 1 1\r\n"), Expect("QUIT")}}));
  Aim(server);
  pop3.OpenSession();
  // The second OpenSession throws without touching the open session, which still answers STAT.
  EXPECT_THROW(pop3.OpenSession(), EIdAlreadyConnected);
  EXPECT_EQ(1, pop3.CountMessages());
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(Pop3Session, ThePasswordAppearsInNoMessageOrStatusText) {
  std::string seen;
  // seen gathers every status text and, below, every exception text.
  pop3.OnStatus = [&](TIdComponent&, TIdStatus, const std::string& text) { seen += text + "\n"; };
  // The login fails four ways: -ERR to PASS, an unrecognized reply to PASS, a reset connection,
  // and -ERR to APOP.
  const Pop3Script failures[] = {
      {Say("+OK\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("+OK\r\n"), ExpectPrefix("PASS"), Say("-ERR denied\r\n")},
      {Say("+OK\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("+OK\r\n"), ExpectPrefix("PASS"), Say("weird\r\n")},
      {Say("+OK\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("+OK\r\n"), ExpectPrefix("PASS"), Reset()},
      {Say("+OK <ts@host>\r\n"), Expect("CAPA"), Say("-ERR\r\n"), ExpectPrefix("APOP"), Say("-ERR denied\r\n")},
  };
  for (const Pop3Script& script : failures) {
    ScriptedPop3Server server(script);
    Aim(server);
    // The address comparison turns APOP on for the fourth script only, whose greeting carries a
    // timestamp.
    pop3.APOP = &script == &failures[3];
    try {
      pop3.OpenSession();
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      seen += std::string(e.what()) + "\n";
    }
    server.Finish();
  }
  // seen is printed on failure so that the text holding the password can be seen.
  EXPECT_EQ(std::string::npos, seen.find(kPassword)) << seen;
}

}  // namespace

// Servers that misbehave on purpose: a line that never ends, a reply that
// stops mid-line and stays silent, a greeting of binary garbage, endless blank
// lines. Each must end in one of the connection's documented exceptions, with
// the input buffer bounded, and leave a client that can open the next session.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "platform/IdAntiFreeze.h"
#include "pop3/IdPOP3.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

// Far more than the default line limit and the socket buffers together, so
// the client has to give up while the server is still sending.
const std::string& EndlessLine() {
  static const std::string line(4 * 1024 * 1024, 'x');
  return line;
}

// A good session after a hostile one: the same client object must manage it.
Pop3Script WellBehavedSession() {
  Pop3Script script = AfterLogin({Expect("STAT"), Say("+OK 3 900\r\n"), Expect("QUIT"), Say("+OK bye\r\n")});
  return script;
}

class HostileServer : public ::testing::Test {
protected:
  // The step a hostile script plays: at the greeting, or as the STAT reply.
  static Pop3Script Hostile(bool atGreeting, const Pop3Script& steps) {
    Pop3Script script = atGreeting ? Pop3Script{} : LoginScript();
    if (!atGreeting) script.push_back(Expect("STAT"));
    script.insert(script.end(), steps.begin(), steps.end());
    return script;
  }
  // Runs the part of the session that meets the hostile server.
  void Meet(bool atGreeting) {
    pop3.OpenSession();
    if (!atGreeting) pop3.CountMessages();
  }
  void ExpectUsable(ScriptedPop3Server& server) {
    pop3.CloseSession();
    server.AddSession(WellBehavedSession());
    ASSERT_NO_THROW(pop3.OpenSession());
    EXPECT_EQ(3, pop3.CountMessages());
    pop3.CloseSession();
  }
  TIdPOP3 pop3;
};

struct Where {
  const char* name;
  bool atGreeting;
};
const Where kPlaces[] = {{"greeting", true}, {"STAT reply", false}};

TEST_F(HostileServer, EndlessLineStopsAtTheLineLimitWithABoundedBuffer) {
  for (const Where& where : kPlaces) {
    SCOPED_TRACE(where.name);
    ScriptedPop3Server server(Hostile(where.atGreeting, {Say("+OK "), Say(EndlessLine())}));
    AimAt(pop3, server);
    pop3.ReadTimeout = 5000;
    try {
      Meet(where.atGreeting);
      ADD_FAILURE() << "an endless line was accepted";
    } catch (const EIdReadLnMaxLineLengthExceeded& e) {
      EXPECT_STREQ(RSIdText::MaxLineLengthExceeded, e.what());
    }
    // The line stays buffered, but never more of it than one receive past the limit.
    EXPECT_LE(pop3.InputBuffer().ByteCount(), pop3.MaxLineLength + pop3.RecvBufferSize);
    ExpectUsable(server);
    server.Finish();  // the endless send ends when the client goes; nothing to check there
  }
}

TEST_F(HostileServer, SilentMidLineReplyEndsWithReadTimeout) {
  for (const Where& where : kPlaces) {
    SCOPED_TRACE(where.name);
    // The server sends half a line and then waits for the client to give up.
    ScriptedPop3Server server(Hostile(where.atGreeting, {Say("+OK half a li"), AwaitClose()}));
    AimAt(pop3, server);
    pop3.ReadTimeout = 200;
    try {
      Meet(where.atGreeting);
      ADD_FAILURE() << "a silent server was not noticed";
    } catch (const EIdReadTimeout& e) {
      EXPECT_STREQ(RSIdText::ReadTimeout, e.what());
    }
    if (!where.atGreeting) {
      // A time-out keeps the connection and what arrived of the line.
      EXPECT_TRUE(pop3.IsConnected());
      EXPECT_EQ("+OK half a li", std::string(pop3.InputBuffer().Bytes()));
    }
    ExpectUsable(server);
    EXPECT_EQ("", server.Finish());
  }
}

// Without ReadTimeout a wait has no end of its own; the window ends it by
// dropping the socket from the anti-freeze step (its close button does so).
TEST_F(HostileServer, SilentReplyWithoutTimeoutEndsWhenTheAntiFreezeStepDropsTheSocket) {
  for (const Where& where : kPlaces) {
    SCOPED_TRACE(where.name);
    ScriptedPop3Server server(Hostile(where.atGreeting, {Say("+OK half a li"), AwaitClose()}));
    AimAt(pop3, server);
    pop3.ReadTimeout = 0;
    {
      TIdAntiFreeze antiFreeze;
      antiFreeze.IdleTimeOut = 10;
      int steps = 0;
      antiFreeze.OnProcessMessages = [&](bool) {
        if (++steps == 5) pop3.DropSocket();
      };
      try {
        Meet(where.atGreeting);
        ADD_FAILURE() << "the dropped socket did not end the wait";
      } catch (const EIdConnClosedGracefully& e) {
        EXPECT_STREQ(RSIdText::ConnectionClosedGracefully, e.what());
      }
      EXPECT_GE(steps, 5);
      EXPECT_FALSE(pop3.IsConnected());
    }
    ExpectUsable(server);
    EXPECT_EQ("", server.Finish());
  }
}

std::string RandomBytes(std::size_t count, unsigned seed, bool withLineEnds) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random() & 0xFF);
    if (!withLineEnds && (byte == '\n')) byte = '\x7F';
  }
  return bytes;
}

TEST_F(HostileServer, BinaryGarbageGreetingIsRefused) {
  struct Case {
    const char* name;
    std::string greeting;
    bool lineLimit;  // whether the line limit stops it (no line end in reach)
  };
  const Case cases[] = {
      {"garbage lines", RandomBytes(3000, 1, true) + "\r\n", false},
      {"zero bytes and a line end", std::string(100, '\0') + "\r\n", false},
      {"tag followed by garbage", "-ERR" + RandomBytes(200, 2, false) + "\r\n", false},
      {"garbage without line end, then close", RandomBytes(3000, 3, false), false},
      {"garbage past the line limit", RandomBytes(100000, 4, false), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server server(Pop3Script{Say(c.greeting), Hangup()});
    AimAt(pop3, server);
    pop3.ReadTimeout = 5000;
    try {
      pop3.OpenSession();
      ADD_FAILURE() << "a garbage greeting was accepted";
    } catch (const EIdReadLnMaxLineLengthExceeded&) {
      EXPECT_TRUE(c.lineLimit);
    } catch (const EIdProtocolReplyError&) {
      EXPECT_EQ('-', c.greeting[0]);
    } catch (const EIdConnClosedGracefully&) {
      EXPECT_FALSE(c.lineLimit);
    } catch (const EIdException& e) {
      EXPECT_EQ(0u, std::string(e.what()).rfind(RSIdText::POP3UnrecognizedResponseHeader, 0)) << e.what();
    }
    EXPECT_FALSE(pop3.IsConnected()) << "a failed greeting closes the session";
    EXPECT_EQ("", server.Finish());
    EXPECT_EQ(std::string::npos, server.Received().find("USER")) << "no login after a refused greeting";
    ExpectUsable(server);
    EXPECT_EQ("", server.Finish());
  }
}

// A reply skips blank lines before its first line; a server sending nothing
// else must not keep the client (or its memory) forever: past as many as a
// reply may have lines, the reply is too long, whether or not the server
// goes on.
TEST_F(HostileServer, EndlessBlankLinesBeforeAReply) {
  std::string blanks;
  for (int i = 0; i < 100000; ++i) blanks += "\r\n";
  ScriptedPop3Server server(Hostile(false, {Say(blanks), Hangup()}));
  OpenLoggedIn(pop3, server);
  EXPECT_THROW(pop3.CountMessages(), EIdReplyTooLong);
  EXPECT_EQ(0, pop3.InputBuffer().ByteCount());
  ExpectUsable(server);
  EXPECT_EQ("", server.Finish());
}

}  // namespace

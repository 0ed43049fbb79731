// What the client refuses to send: command lines with a line break or NUL
// inside, and (POP3) every command that is not a reading command.
#include <gtest/gtest.h>

#include <functional>

#include "coders/IdTCPStream.h"
#include "headers/IdException.h"
#include "pop3/IdPOP3.h"
#include "support/MemoryHandler.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

using namespace std::string_literals;

// CR, LF and NUL at the places a hostile value puts them.
const std::string kBrokenLines[] = {"PASS x\r\nDELE 1"s, "PASS x\nDELE 1"s, "PASS x\rDELE 1"s, "USER a\r\n"s,
                                    "\r\nDELE 1"s,       "USER a\0b"s,      "\0"s};

// Each test line is tried on a fresh client, so an empty Written() at the end covers only the
// three calls for that line.
TEST(CommandLine, ALineBreakOrNulInsideIsNeverSent) {
  // The s suffix on the table's literals keeps embedded NULs: "USER a\0b"s holds eight bytes and
  // "\0"s holds one. A plain literal would stop at the first NUL.
  for (const std::string& line : kBrokenLines) {
    SCOPED_TRACE(::testing::PrintToString(line));
    TIdTCPClient client;
    TIdIOHandlerStream& peer = OpenOverMemory(client, "+OK\r\n");
    EXPECT_THROW(client.WriteLine(line), EIdCommandRefused);
    EXPECT_THROW(client.SendCommand(line), EIdCommandRefused);
    // The first line is a valid NOOP, so anything in Written() would show that part of the batch
    // went out before the second line was checked.
    EXPECT_THROW(client.WriteLines({"NOOP", line}), EIdCommandRefused) << "a batch is checked whole first";
    EXPECT_EQ("", peer.Written());
  }
  // The refusal text is checked once, on a client of its own, with a bare LF inside the line.
  TIdTCPClient client;
  OpenOverMemory(client, "");
  try {
    client.WriteLine("a\nb");
  } catch (const EIdCommandRefused& e) {
    EXPECT_STREQ("Command not sent: it holds a CR, LF or NUL byte.", e.what());
  }
}

// Each line gets CR LF appended, and both TOP commands reach the peer back to back in their order.
TEST(CommandLine, WriteLinesSendsTheBatchInOneWrite) {
  TIdTCPClient client;
  TIdIOHandlerStream& peer = OpenOverMemory(client, "");
  client.WriteLines({"TOP 1 0", "TOP 2 0"});
  EXPECT_EQ("TOP 1 0\r\nTOP 2 0\r\n", peer.Written());
}

// A POP3 client logged in over memory; what it writes after the login is
// what the test looks at.
class ReadOnlyPop3 : public ::testing::Test {
protected:
  // The canned input answers the login in order: the greeting, -ERR to CAPA, then +OK to USER and
  // +OK to PASS.
  void SetUp() override {
    auto handler = std::make_unique<TIdIOHandlerStream>("+OK ready\r\n-ERR\r\n+OK\r\n+OK\r\n" + std::string(40, ' '));
    peer = handler.get();
    pop3.SetIOHandler(std::move(handler));
    pop3.Username = "alice";
    pop3.Password = "pw";
    pop3.OpenSession();
    ASSERT_EQ("CAPA\r\nUSER alice\r\nPASS pw\r\n", peer->Written());
    // loginBytes marks where the login ends. SentAfterLogin then returns only what later calls
    // write, and an empty string when they write nothing.
    loginBytes = peer->Written().size();
  }
  std::string SentAfterLogin() const { return peer->Written().substr(loginBytes); }

  TIdPOP3 pop3;
  TIdIOHandlerStream* peer = nullptr;
  std::size_t loginBytes = 0;
};

// Each case writes DELE another way or hides it: lower case, behind an allowed line, after a bare
// LF or after a NUL. The other cases try a line that is no plain reading command. SentAfterLogin
// must stay empty across the whole loop, so a byte written by any case also fails every later one.
TEST_F(ReadOnlyPop3, NoPathSendsDELE) {
  struct Case {
    const char* name;
    std::function<void(TIdPOP3&)> send;
  };
  // The cases that pass a length to WriteBytes and Write use 8, the byte count of "DELE 1\r\n".
  const Case cases[] = {
      {"SendCommand", [](TIdPOP3& p) { p.SendCommand("DELE 1"); }},
      {"SendCommand lower case", [](TIdPOP3& p) { p.SendCommand("dele 1", TIdReplyCodes{}); }},
      {"WriteLine", [](TIdPOP3& p) { p.WriteLine("DELE 1"); }},
      {"WriteText", [](TIdPOP3& p) { p.WriteText("DELE 1\r\n"); }},
      {"behind a reading command", [](TIdPOP3& p) { p.WriteText("STAT\r\nDELE 1\r\n"); }},
      {"in a pipelined batch", [](TIdPOP3& p) { p.WriteLines({"TOP 1 0", "DELE 1"}); }},
      {"WriteBytes", [](TIdPOP3& p) { p.WriteBytes("DELE 1\r\n", 8); }},
      {"through a stream", [](TIdPOP3& p) { TIdTCPStream(p).Write("DELE 1\r\n", 8); }},
      {"after a bare LF", [](TIdPOP3& p) { p.WriteText("NOOP\nDELE 1\r\n"); }},
      {"after a NUL", [](TIdPOP3& p) { p.WriteText("NOOP\0\r\nDELE 1\r\n"s); }},
      {"RSET", [](TIdPOP3& p) { p.WriteLine("RSET"); }},
      {"a leading blank", [](TIdPOP3& p) { p.WriteLine(" STAT"); }},
      {"a line without CR LF", [](TIdPOP3& p) { p.WriteText("STAT"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.send(pop3), EIdCommandRefused);
    EXPECT_EQ("", SentAfterLogin());
  }
  // The refusal names only the verb, DELE, and not its argument.
  try {
    pop3.WriteLine("DELE 1");
  } catch (const EIdCommandRefused& e) {
    EXPECT_STREQ("Command not sent: this client only reads mail: DELE", e.what());
  }
}

// expected gets exactly what each WriteLine should add: the line plus CR LF. The final WriteText
// shows that lower-case "stat" and a pipelined pair of TOP lines pass too.
TEST_F(ReadOnlyPop3, EveryReadingCommandPasses) {
  std::string expected;
  for (const std::string_view command : TIdPOP3::ReadingCommands()) {
    pop3.WriteLine(std::string(command) + " 1");
    expected += std::string(command) + " 1\r\n";
  }
  pop3.WriteText("stat\r\nTOP 1 0\r\nTOP 2 0\r\n");
  EXPECT_EQ(expected + "stat\r\nTOP 1 0\r\nTOP 2 0\r\n", SentAfterLogin());
}

// Against a server that records every byte: a user name or password with a
// line break or NUL inside never reaches it, so it cannot carry a command.
TEST(ReadOnlyLogin, HostileUserNamesAndPasswordsSendNothingOfThem) {
  struct Case {
    const char* name;
    std::string user;
    std::string password;
    bool apop;
    std::string sent;  // every byte the server receives
  };
  // A bad password is caught only after USER alice was answered, so the server sees CAPA, USER and
  // QUIT. A bad user name, with or without APOP, stops before any login command.
  const Case cases[] = {
      {"password CR LF DELE", "alice", "x\r\nDELE 1", false, "CAPA\r\nUSER alice\r\nQUIT\r\n"},
      {"password LF", "alice", "x\nDELE 1", false, "CAPA\r\nUSER alice\r\nQUIT\r\n"},
      {"password NUL", "alice", "x\0DELE 1"s, false, "CAPA\r\nUSER alice\r\nQUIT\r\n"},
      {"user CR LF DELE", "alice\r\nDELE 1", "pw", false, "CAPA\r\nQUIT\r\n"},
      {"user CR", "alice\rDELE 1", "pw", false, "CAPA\r\nQUIT\r\n"},
      {"APOP user LF", "alice\nDELE 1", "pw", true, "CAPA\r\nQUIT\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3Script script = {Say("+OK ready <1.2@host>\r\n"), Expect("CAPA"), Say("-ERR\r\n")};
    // rfind at position 0 tests for a prefix. Only the cases whose expected bytes reach USER get
    // that exchange scripted.
    if (c.sent.rfind("CAPA\r\nUSER", 0) == 0) script.insert(script.end(), {Expect("USER alice"), Say("+OK\r\n")});
    script.push_back(Expect("QUIT"));
    ScriptedPop3Server server(script);
    TIdPOP3 pop3;
    pop3.Host = "127.0.0.1";
    pop3.Port = server.Port();
    pop3.Username = c.user;
    pop3.Password = c.password;
    pop3.APOP = c.apop;
    // The refusal comes out of OpenSession and leaves the client disconnected. Received holds
    // every byte the server got.
    EXPECT_THROW(pop3.OpenSession(), EIdCommandRefused);
    EXPECT_FALSE(pop3.IsConnected());
    EXPECT_EQ("", server.Finish());
    EXPECT_EQ(c.sent, server.Received());
  }
}

}  // namespace

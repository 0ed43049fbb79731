// Fail at every step: a whole session cut off at every byte the server sends.
#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "pop3/IdPOP3.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

struct Exchange {
  const char* command;  // nullptr for the greeting
  std::string reply;
};

const std::vector<Exchange>& Dialogue() {
  static const std::vector<Exchange> dialogue = {
      {nullptr, "+OK POP3 ready\r\n"}, {"CAPA", "-ERR\r\n"}, {"USER alice", "+OK\r\n"},  {"PASS secret", "+OK logged in\r\n"},
      {"STAT", "+OK 2 320\r\n"},       {"LIST 1", "+OK 1 1200\r\n"}, {"QUIT", "+OK bye\r\n"},
  };
  return dialogue;
}

// The dialogue with the server's side cut after `cut` bytes (no cut when cut
// covers everything).
Pop3Script CutDialogue(std::size_t cut) {
  Pop3Script script;
  std::size_t sent = 0;
  for (const Exchange& exchange : Dialogue()) {
    if (exchange.command) script.push_back(Expect(exchange.command));
    if (sent + exchange.reply.size() <= cut) {
      script.push_back(Say(exchange.reply));
      sent += exchange.reply.size();
      continue;
    }
    if (cut > sent) script.push_back(Say(exchange.reply.substr(0, cut - sent)));
    script.push_back(Hangup());
    break;
  }
  return script;
}

std::size_t ServerBytes() {
  std::size_t total = 0;
  for (const Exchange& exchange : Dialogue()) total += exchange.reply.size();
  return total;
}

void RunSession(TIdPOP3& pop3) {
  pop3.OpenSession();
  EXPECT_EQ(2, pop3.CountMessages());
  EXPECT_EQ(1200, pop3.MessageSize(1));
  pop3.CloseSession();
}

TEST(Pop3Cut, EveryCutEndsInAConnectionFailureAndTheClientRecovers) {
  const std::size_t total = ServerBytes();
  const std::size_t quitReplyStarts = total - Dialogue().back().reply.size();
  ScriptedPop3Server server;
  TIdPOP3 pop3;
  pop3.Host = "127.0.0.1";
  pop3.Port = server.Port();
  pop3.Username = "alice";
  pop3.Password = "secret";
  pop3.ReadTimeout = 5000;  // a client that waits for nothing would fail the test, not hang it

  for (std::size_t cut = 0; cut < total; ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    server.AddSession(CutDialogue(cut));
    server.AddSession(CutDialogue(total));
    bool failed = false;
    try {
      pop3.OpenSession();
      pop3.CountMessages();
      pop3.MessageSize(1);
      pop3.CloseSession();
    } catch (const EIdConnClosedGracefully&) {
      failed = true;
    } catch (const EIdSocketError&) {
      failed = true;
    }
    EXPECT_EQ(cut < quitReplyStarts, failed) << "the client never reads the QUIT reply";
    EXPECT_FALSE(pop3.IsConnected());
    ASSERT_NO_THROW(RunSession(pop3));
  }
  EXPECT_EQ("", server.Finish());
}

}  // namespace

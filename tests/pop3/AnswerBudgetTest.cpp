// The answer budget: an answer being read may take so many bytes, at such a
// pace, whichever read takes them; RETR and TOP set it from the message's
// LIST size. A server that goes on past it, or trickles, cannot hold the
// reader or fill its disk.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "pop3/IdPOP3.h"
#include "support/MemoryHandler.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

constexpr const char* kBeyond = "the answer went on";

// An answer of lines ending with "." (the bytes after its "+OK").
const std::string kAnswer = "line one\r\n..two\r\n" + std::string(300, 'x') + "\r\n.\r\n";

// Each way of reading an answer up to its "." line.
const std::vector<std::pair<const char*, std::function<void(TIdTCPClient&)>>> kReaders = {
    {"ReadLine", [](TIdTCPClient& c) { while (c.ReadLine("\n", 0) != ".") {} }},
    {"ReadLinePiece", [](TIdTCPClient& c) {
       std::string piece;
       while (!(c.ReadLinePiece(piece, 7) && piece == ".")) {}
     }},
    {"ReadBytes", [](TIdTCPClient& c) {
       std::string bytes(kAnswer.size(), '\0');
       c.ReadBytes(bytes.data(), static_cast<int>(bytes.size()));
     }},
    {"CaptureLines", [](TIdTCPClient& c) { c.CaptureLines(nullptr); }},
};

TEST(AnswerBudget, EveryReadCountsAgainstTheSameBudgetUpToItsLastByte) {
  for (const auto& [name, read] : kReaders) {
    SCOPED_TRACE(name);
    {  // exactly the budget: read whole, and the bytes after it are free again
      TIdTCPClient client;
      OpenOverMemory(client, "+OK\r\n" + kAnswer + "+OK after\r\n", {64});
      EXPECT_EQ("+OK", client.ReadLine());
      {
        const TIdAnswerBudget budget(client, static_cast<std::int64_t>(kAnswer.size()), kBeyond);
        read(client);
      }
      EXPECT_EQ("+OK after", client.ReadLine());
    }
    {  // one byte less: the read fails and the connection is closed
      TIdTCPClient client;
      OpenOverMemory(client, "+OK\r\n" + kAnswer + "+OK after\r\n", {64});
      EXPECT_EQ("+OK", client.ReadLine());
      try {
        const TIdAnswerBudget budget(client, static_cast<std::int64_t>(kAnswer.size()) - 1, kBeyond);
        read(client);
        ADD_FAILURE() << "no exception";
      } catch (const EIdException& e) {
        EXPECT_EQ(kBeyond, e.Message());
      }
      EXPECT_FALSE(client.IsConnected());
      EXPECT_EQ(0, client.InputBuffer().ByteCount());
    }
  }
}

TEST(AnswerBudget, MessageAnswerBytesFollowTheListSizeUpToTheLargestMessage) {
  const struct {
    std::int64_t listed;
    std::int64_t most;
  } cases[] = {
      {-1, kMaxMessageAnswerBytes},
      {0, kMessageAnswerSlackBytes},
      {100, 200 + kMessageAnswerSlackBytes},
      {kMaxMessageAnswerBytes / 2, kMaxMessageAnswerBytes},
      {INT_MAX, kMaxMessageAnswerBytes},
  };
  for (const auto& c : cases) EXPECT_EQ(c.most, MessageAnswerBytes(c.listed)) << c.listed;
}

// A message of exactly bytes as the answer brings it (line ends and the "."
// line counted), lines of 'x' after a one-field header.
std::string AnswerOfBytes(std::size_t bytes) {
  std::string answer = "Subject: s\r\n\r\n";
  std::size_t left = bytes - answer.size() - 3;
  for (; left >= 1004; left -= 1002) answer += std::string(1000, 'x') + "\r\n";
  answer += std::string(left - 2, 'x') + "\r\n.\r\n";
  return answer;
}

constexpr int kListed = 100;
const std::size_t kBound = static_cast<std::size_t>(MessageAnswerBytes(kListed));

TEST(AnswerBudget, RetrAndTopAnswersEndAtTheirListSize) {
  ASSERT_EQ(kBound, AnswerOfBytes(kBound).size());
  struct Case {
    const char* name;
    const char* command;  // "RETR 1" or "TOP 1 0"
    std::int64_t listed;
    std::string answer;
    const char* failure;  // nullptr: the message is read whole
  };
  const char* beyondSize = "Reply longer than the message's LIST size";
  const Case cases[] = {
      {"RETR exactly at the bound", "RETR 1", kListed, AnswerOfBytes(kBound), nullptr},
      {"RETR one byte past it", "RETR 1", kListed, AnswerOfBytes(kBound + 1), beyondSize},
      {"TOP exactly at the bound", "TOP 1 0", kListed, AnswerOfBytes(kBound), nullptr},
      {"TOP one byte past it", "TOP 1 0", kListed, AnswerOfBytes(kBound + 1), beyondSize},
      {"RETR of one line that never ends", "RETR 1", kListed,
       "Subject: s\r\n\r\n" + std::string(kBound + kMaxHeaderFieldBytes + kContentPieceBytes, 'x'), beyondSize},
      {"RETR of a message whose size is not known", "RETR 1", -1, AnswerOfBytes(kBound + 1), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3Script fetch = {Expect(c.command), Say("+OK\r\n" + c.answer)};
    fetch.push_back(c.failure ? AwaitClose() : Expect("QUIT"));
    ScriptedPop3Server server({AfterLogin(fetch), AfterLogin({Expect("STAT"), Say("+OK 0 0\r\n"), Expect("QUIT")})});
    TIdPOP3 pop3;
    OpenLoggedIn(pop3, server);
    TIdMessage message;
    try {
      if (std::string(c.command) == "RETR 1")
        pop3.FetchMessage(1, message, c.listed);
      else
        pop3.FetchHeader(1, message, c.listed);
      EXPECT_EQ(nullptr, c.failure) << "read whole";
    } catch (const EIdException& e) {
      EXPECT_EQ(c.failure ? c.failure : "", e.Message());
    }
    if (!c.failure) {
      EXPECT_EQ("s", message.Subject);
    }
    EXPECT_EQ(c.failure == nullptr, pop3.IsConnected());
    if (pop3.IsConnected()) pop3.CloseSession();
    pop3.OpenSession();  // the session after a cut one works
    EXPECT_EQ(0, pop3.CountMessages());
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

// An answer that keeps coming, but too slowly, ends as a time-out: each wait
// is within ReadTimeout, the answer as a whole is not.
TEST(AnswerBudget, AnAnswerThatTricklesEndsAsATimeOut) {
  constexpr int kReadTimeoutMs = 200;
  const auto trickle = [](Pop3Script steps, int pieces, int pauseMs, const std::string& piece) {
    for (int i = 0; i < pieces; ++i) {
      steps.push_back(Pause(pauseMs));
      steps.push_back(Say(piece));
    }
    return steps;
  };
  struct Case {
    const char* name;
    const char* command;
    Pop3Script answer;
    std::function<void(TIdPOP3&)> read;
    bool timesOut;
  };
  TIdMessage message;
  const auto retr = [&message](TIdPOP3& pop3) { pop3.FetchMessage(1, message, kListed * 1000); };
  const auto top = [&message](TIdPOP3& pop3) { pop3.FetchHeader(1, message, kListed * 1000); };
  const auto stat = [](TIdPOP3& pop3) { pop3.CountMessages(); };
  const auto list = [](TIdPOP3& pop3) {
    pop3.ReadMailboxLines(100, "too long", [](const std::string&) {});
  };
  const std::string line2k = std::string(2046, 'x') + "\r\n";
  const Case cases[] = {
      {"RETR a byte every 150 ms", "RETR 1", trickle({Say("+OK\r\nSubject: s\r\n\r\n")}, 12, 150, "x"), retr, true},
      {"TOP a header line every 150 ms", "TOP 1 0", trickle({Say("+OK\r\nSubject: s\r\n")}, 12, 150, "X-A: b\r\n"),
       top, true},
      {"LIST a line every 150 ms", "LIST", trickle({Say("+OK\r\n")}, 12, 150, "1 100\r\n"), list, true},
      {"RETR slow but steady", "RETR 1",
       Join({trickle({Say("+OK\r\nSubject: s\r\n\r\n")}, 8, 80, line2k), {Say(".\r\n")}}), retr, false},
      // A status line is an answer too once it has begun; the wait before it
      // is the server's to think.
      {"a status line a byte every 150 ms", "STAT", trickle({}, 12, 150, "+"), stat, true},
      {"a status after a think, in pieces", "STAT",
       {Pause(150), Say("+"), Pause(80), Say("OK 1"), Pause(80), Say(" 100\r\n")}, stat, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pop3Script fetch = {Expect(c.command)};
    fetch.insert(fetch.end(), c.answer.begin(), c.answer.end());
    fetch.push_back(c.timesOut ? AwaitClose() : Expect("QUIT"));
    ScriptedPop3Server server({AfterLogin(fetch)});
    TIdPOP3 pop3;
    OpenLoggedIn(pop3, server, kReadTimeoutMs);
    const auto start = std::chrono::steady_clock::now();
    try {
      if (std::string(c.command) == "LIST") pop3.SendCommand("LIST", TIdPOP3::kReplyOK);
      c.read(pop3);
      EXPECT_FALSE(c.timesOut) << "read whole";
    } catch (const EIdReadTimeout& e) {
      EXPECT_TRUE(c.timesOut) << e.Message();
      EXPECT_EQ("Read Timeout", e.Message());
      // Well before the trickle would have ended (12 x 150 ms).
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    }
    EXPECT_EQ(!c.timesOut, pop3.IsConnected());
    if (pop3.IsConnected()) pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

// The capability list is a short answer: one without end fails the
// session's opening, which closes it.
TEST(AnswerBudget, ACapabilityListPastTheReplyBoundFailsTheSession) {
  std::string capa = "+OK\r\n";
  while (capa.size() < kMaxReplyBytes) capa += "X-CAPABILITY-OF-NO-USE\r\n";
  ScriptedPop3Server server(Pop3Script{Say("+OK ready\r\n"), Expect("CAPA"), Say(capa + ".\r\n"), AwaitClose()});
  TIdPOP3 pop3;
  AimAt(pop3, server);
  pop3.ReadTimeout = kScriptReadTimeoutMs;
  try {
    pop3.OpenSession();
    ADD_FAILURE() << "no exception";
  } catch (const EIdException& e) {
    EXPECT_EQ("CAPA reply longer than 65536 bytes", e.Message());
  }
  EXPECT_FALSE(pop3.IsConnected());
  EXPECT_EQ("", server.Finish());
}

}  // namespace

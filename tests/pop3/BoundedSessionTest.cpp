// A server that sends much to make the client keep much: each shape below is
// generated here, played by the scripted server, and read by a client in a
// child process whose peak memory is measured. Each must end with its
// documented outcome and cost a small, fixed amount however much was sent.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "pop3/IdPOP3Listing.h"
#include "support/PeakMemory.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

// Far above what the shapes may cost, far below what keeping what they send costs.
constexpr long kBudgetKiB = 16 * 1024;
// Lines just under the line limit, this many bytes sent in all per shape.
constexpr std::size_t kLineBytes = 16000;
constexpr std::size_t kShapeLines = 1200;  // 19 MB: keeping it would cost twice that

std::string LongLines(const std::string& prefix) {
  std::string lines;
  lines.reserve(kShapeLines * (kLineBytes + 2));
  for (std::size_t i = 0; i < kShapeLines; ++i) lines += prefix + std::string(kLineBytes - prefix.size(), 'x') + "\r\n";
  return lines;
}

// "n -000...01": a size that is impossible, as long as a line may be.
std::string ImpossibleSizeList() {
  std::string answer = "+OK\r\n";
  answer.reserve(kShapeLines * (kLineBytes + 2));
  for (std::size_t n = 1; n <= kShapeLines; ++n) {
    const std::string number = std::to_string(n) + " -";
    answer += number + std::string(kLineBytes - number.size() - 1, '0') + "1\r\n";
  }
  return answer + ".\r\n";
}

// What the child reports: the outcome as text, the first row's error.
struct TOutcome {
  std::string failure;
  std::string firstRowError;
};

TEST(BoundedSession, HostileShapesEndAsDocumentedWithinTheBudget) {
  // A child forked while the scripted server's thread holds a lock of the
  // sanitizer's allocator waits for it for ever; the normal build runs this.
  if (!MemoryIsMeasured()) GTEST_SKIP() << "forked work hangs under the sanitizers";

  struct Case {
    const char* name;
    Pop3Script script;
    bool list;                 // log in, then list the mailbox
    std::string failure;       // the exception's text
    std::string firstRowError; // when list: the first row's error
  };
  const std::string cutSize = "Server error: a size of -" + std::string(kMaxShownSizeBytes - 1, '0') + "... octets is impossible";
  const Case cases[] = {
      // A status is one line: the greeting is "+OK"; the lines after it are
      // the answer to CAPA, whose first line has no status.
      {"+OK- greeting and long lines", {Say("+OK-start\r\n" + LongLines(""))}, false,
       "Unrecognized POP3 Response Header:\n\"" + std::string(kLineBytes - 4, 'x') + "\r\n\"", ""},
      {"LIST of long impossible sizes",
       [] {
         Pop3Script script = LoginScript();
         script.insert(script.end(), {Expect("STAT"), Say("+OK " + std::to_string(kShapeLines) + " 1\r\n"),
                                      Expect("LIST"), Say(ImpossibleSizeList()), Expect("TOP 1 0"),
                                      Say("+OK\r\nSubject: one\r\n\r\n.\r\n"), Expect("TOP 2 0"), Hangup()});
         return script;
       }(),
       true, "Connection Closed Gracefully.", cutSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server server(c.script);
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    const TChildRun run = RunMeasured([&] {
      TIdPOP3 pop3;
      AimAt(pop3, server);
      pop3.ReadTimeout = 5000;
      TIdMessage message;
      std::string report;
      try {
        pop3.OpenSession();
        if (c.list) {
          ListMailbox(pop3, message, pop3.CountMessages(), {}, [&](const TIdListedMessage& row) {
            if (row.Number == 1) report = row.Error;
          });
        }
        report = "no failure\n" + report;
      } catch (const EIdException& e) {
        report = e.Message() + "\n" + report;
      }
      (void)!write(pipeEnds[1], report.data(), report.size());
      return 0;
    });
    close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    EXPECT_EQ(0, run.ExitCode);
    const std::size_t split = report.rfind('\n');
    ASSERT_NE(std::string::npos, split);
    EXPECT_EQ(c.failure, report.substr(0, split));
    EXPECT_EQ(c.firstRowError, report.substr(split + 1));
    if (MemoryIsMeasured()) {
      EXPECT_LE(run.PeakGrowthKiB, kBudgetKiB);
    }
    server.Finish();  // the server may still be sending when the client goes
  }
}

}  // namespace

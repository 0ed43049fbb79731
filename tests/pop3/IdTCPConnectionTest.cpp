// The connection's reading, writing and state, over an in-memory handler.
#include "pop3/IdTCPConnection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/MemoryHandler.h"
#include "headers/IdException.h"
#include "platform/IdAntiFreeze.h"
#include "pop3/IdTCPClient.h"

namespace {

// A client over in-memory input.
class Connection : public ::testing::Test {
protected:
  // recvSizes caps successive receives, and its last size repeats for every later receive. Left
  // empty, one receive takes what input is left, up to the client's RecvBufferSize.
  TIdIOHandlerStream& Open(std::string input, std::vector<int> recvSizes = {}) {
    return OpenOverMemory(client, std::move(input), std::move(recvSizes));
  }
  // Table-driven tests build a fresh client per case, so no buffered bytes or closed state carry
  // over between cases.
  TIdTCPClient client;
};

TEST_F(Connection, ReadLineCutsTheTerminatorAndOneCR) {
  struct Case {
    const char* name;
    const char* input;
    std::vector<std::string> lines;
  };
  // LF ends a line. Only a single CR right before it is cut, and a CR anywhere else is data.
  const Case cases[] = {
      {"crlf", "abc\r\n", {"abc"}},
      {"lf", "abc\n", {"abc"}},
      {"empty-line", "\r\n", {""}},
      {"only-one-cr-is-cut", "a\r\r\n", {"a\r"}},
      {"lone-cr-is-data", "a\rb\n", {"a\rb"}},
      {"two-lines", "one\r\ntwo\n", {"one", "two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdTCPClient fresh;
    OpenOverMemory(fresh, c.input);
    for (const std::string& expected : c.lines) EXPECT_EQ(expected, fresh.ReadLine());
  }
}

TEST_F(Connection, NulBytesStayInTheLine) {
  // The length 5 is passed explicitly because a plain literal would stop at the NUL.
  Open(std::string("x\0y\r\n", 5));
  EXPECT_EQ(std::string("x\0y", 3), client.ReadLine());
}

TEST_F(Connection, TwoLinesInOneReceiveNeedOneReceive) {
  TIdIOHandlerStream& peer = Open("one\r\ntwo\r\n");
  EXPECT_EQ("one", client.ReadLine());
  EXPECT_EQ("two", client.ReadLine());
  // The second line comes from the input buffer, with no further receive.
  EXPECT_EQ(1, peer.RecvCount());
}

// The hook runs before each receive, never for a read the buffer serves: a
// front end flushes its output there, once per wait, not once per line.
TEST_F(Connection, OnInputWaitRunsBeforeEachReceiveOnly) {
  // The first 10-byte receive holds exactly "one\r\ntwo\r\n", so only "three" needs a second
  // receive. The hook therefore saw 0 and then 1 receive done.
  TIdIOHandlerStream& peer = Open("one\r\ntwo\r\nthree\r\n", {10, 1000});
  std::vector<int> receivesBeforeWaits;
  client.OnInputWait = [&] { receivesBeforeWaits.push_back(peer.RecvCount()); };
  EXPECT_EQ("one", client.ReadLine());
  EXPECT_EQ("two", client.ReadLine());
  EXPECT_EQ("three", client.ReadLine());
  EXPECT_EQ((std::vector<int>{0, 1}), receivesBeforeWaits);
  EXPECT_EQ(2, peer.RecvCount());
}

// Splitting the input at every offset must not change the lines read.
TEST_F(Connection, ReadLineIsBlindToHowTheBytesArrive) {
  const std::string input = "+OK ready\r\nline two\n\r\nlast\r\n";
  const std::vector<std::string> expected = {"+OK ready", "line two", "", "last"};
  // The first split falls at every offset, inside each CR LF included. The later pieces of 1, 3 or
  // 1000 bytes vary how the rest arrives.
  for (int first = 1; first < static_cast<int>(input.size()); ++first) {
    for (int rest : {1, 3, 1000}) {
      SCOPED_TRACE("first piece " + std::to_string(first) + ", then " + std::to_string(rest));
      TIdTCPClient fresh;
      OpenOverMemory(fresh, input, {first, rest});
      for (const std::string& line : expected) ASSERT_EQ(line, fresh.ReadLine());
    }
  }
}

TEST_F(Connection, OneReceiveTakesAtMostRecvBufferSizeBytes) {
  EXPECT_EQ(32768, client.RecvBufferSize);
  std::string input;
  while (input.size() < 40000) input += "0123456789abcdef\r\n";
  for (int size : {32768, 100}) {
    SCOPED_TRACE(size);
    TIdTCPClient fresh;
    fresh.RecvBufferSize = size;
    OpenOverMemory(fresh, input);
    EXPECT_EQ("0123456789abcdef", fresh.ReadLine());
    EXPECT_EQ(size - 18, fresh.InputBuffer().ByteCount());
  }
}

TEST_F(Connection, AMultiByteTerminatorSplitAcrossReceivesIsFound) {
  // The first 5-byte receive ends with "<E", so the terminator is split across two receives.
  Open("abc<END>def<END>", {5, 100});
  EXPECT_EQ("abc", client.ReadLine("<END>"));
  EXPECT_EQ("def", client.ReadLine("<END>"));
}

TEST_F(Connection, MaxLineLengthCountsEveryByteBeforeTheLF) {
  struct Case {
    const char* name;
    int limit;
    const char* input;
    bool tooLong;
  };
  // The limit counts every byte before the LF. "abc\r" is 4 bytes and exceeds 3. "abcd" fails
  // before any LF arrives, and 0 disables the check.
  const Case cases[] = {
      {"at-limit", 3, "abc\n", false},
      {"cr-counts", 3, "abc\r\n", true},
      {"over-limit-no-lf-yet", 3, "abcd", true},
      {"zero-is-no-limit", 0, "a-very-long-line-indeed\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdTCPClient fresh;
    fresh.MaxLineLength = c.limit;
    OpenOverMemory(fresh, c.input);
    if (c.tooLong) {
      EXPECT_THROW(fresh.ReadLine(), EIdReadLnMaxLineLengthExceeded);
    } else {
      EXPECT_NO_THROW(fresh.ReadLine());
    }
  }
}

TEST_F(Connection, AnOverLongLineRaisesAndStaysBuffered) {
  client.MaxLineLength = 5;
  // With 3-byte receives, the limit of 5 trips before the line is complete. No byte is lost: a
  // read with limit 100 returns all of "abcdefgh", CR cut, and "next" follows intact.
  Open("abcdefgh\r\nnext\r\n", {3, 100});
  try {
    client.ReadLine();
    FAIL() << "no exception";
  } catch (const EIdReadLnMaxLineLengthExceeded& e) {
    EXPECT_STREQ("Max line length exceeded.", e.what());
  }
  EXPECT_EQ("abcdefgh", client.ReadLine("\n", 100));
  EXPECT_EQ("next", client.ReadLine());
}

TEST_F(Connection, SplitReturnsTheFirstMaxLineLengthBytes) {
  client.MaxLineLength = 5;
  // With maSplit, an over-long line is returned in pieces of MaxLineLength bytes instead of
  // raising.
  client.MaxLineAction = maSplit;
  Open("abcdefgh\nxy\n");
  EXPECT_EQ("abcde", client.ReadLine());
  EXPECT_EQ("fgh", client.ReadLine());
  EXPECT_EQ("xy", client.ReadLine());
}

TEST_F(Connection, TheDefaultLimitIs16384) {
  EXPECT_EQ(16384, client.MaxLineLength);
  // A line of exactly 16384 bytes passes, and one of 16385 raises.
  Open(std::string(16384, 'x') + "\n" + std::string(16385, 'y') + "\n");
  EXPECT_EQ(16384u, client.ReadLine().size());
  EXPECT_THROW(client.ReadLine(), EIdReadLnMaxLineLengthExceeded);
}

TEST_F(Connection, AFinalLineWithoutTerminatorIsNeverReturned) {
  // The read that meets the close returns "" and drops "partial". Only the read after it raises.
  Open("complete\r\npartial");
  EXPECT_EQ("complete", client.ReadLine());
  EXPECT_EQ("", client.ReadLine()) << "the read that meets the close";
  EXPECT_THROW(client.ReadLine(), EIdConnClosedGracefully);
  EXPECT_FALSE(client.IsConnected());
}

TEST_F(Connection, BytesReceivedBeforeTheCloseStayReadable) {
  int disconnects = 0;
  client.OnDisconnected = [&](TIdTCPConnection&) { ++disconnects; };
  // The close is noticed only after the bytes of both 5-byte receives are used. Later writes raise
  // EIdConnClosedGracefully, not EIdNotConnected.
  Open("one\r\ntwo\r\n", {5, 100});
  EXPECT_EQ("one", client.ReadLine());
  EXPECT_EQ("two", client.ReadLine());
  try {
    client.ReadLine();
    FAIL() << "no exception";
  } catch (const EIdConnClosedGracefully& e) {
    EXPECT_STREQ("Connection Closed Gracefully.", e.what());
  }
  EXPECT_EQ(1, disconnects) << "the drop is noticed once";
  EXPECT_THROW(client.WriteLine("QUIT"), EIdConnClosedGracefully);
}

// Data that keeps flowing never leaves a wait empty, so only the busy step
// keeps the window alive; a step that drops the connection (the user's
// cancel) ends the read once the bytes already received are used up.
TEST_F(Connection, TheAntiFreezeStepRunsWhileDataFlows) {
  TIdAntiFreeze antiFreeze;
  // BusyInterval 0 lets the busy step run on every receive, however fast the data comes.
  antiFreeze.BusyInterval = 0;
  int steps = 0;
  antiFreeze.OnProcessMessages = [&](bool) { ++steps; };
  TIdIOHandlerStream& peer = Open("one\r\ntwo\r\nthree\r\n", {5});
  EXPECT_EQ("one", client.ReadLine());
  EXPECT_EQ("two", client.ReadLine());
  EXPECT_EQ("three", client.ReadLine());
  EXPECT_EQ(peer.RecvCount(), steps) << "one busy step per receive";

  TIdTCPClient cancelled;
  // The first 7-byte receive brings "one\r\ntw" and the step drops the socket. "one" is still
  // served from those bytes.
  OpenOverMemory(cancelled, "one\r\ntwo\r\nthree\r\n", {7});
  antiFreeze.OnProcessMessages = [&](bool) { cancelled.DropSocket(); };
  EXPECT_EQ("one", cancelled.ReadLine());
  EXPECT_THROW(cancelled.ReadLine(), EIdConnClosedGracefully) << "\"tw\" was all that came before the drop";
  EXPECT_FALSE(cancelled.IsConnected());
}

TEST_F(Connection, ReadBytesTakesBufferedBytesFirstAndWaitsForTheRest) {
  // The first receive holds "0123". The 2-byte read takes "01" from the buffer, and the 10-byte
  // read joins the buffered "23" with 8 bytes of the second receive.
  TIdIOHandlerStream& peer = Open("0123456789rest", {4, 100});
  char first[3];
  client.ReadBytes(first, 2);
  char ten[10];
  client.ReadBytes(ten, 10);
  EXPECT_EQ("23456789re", std::string(ten, 10));
  EXPECT_EQ(2, peer.RecvCount());
  // A null buffer or a count of 0 reads nothing: "st" is still there afterwards.
  client.ReadBytes(nullptr, 5);
  client.ReadBytes(ten, 0);
  EXPECT_EQ("st", client.ReadLine("t") + "t");
}

TEST_F(Connection, ReadBytesBeyondTheCloseRaises) {
  Open("abc");
  char buffer[10];
  // Only 3 bytes arrive before the close, so a 10-byte read cannot be met and raises.
  EXPECT_THROW(client.ReadBytes(buffer, 10), EIdConnClosedGracefully);
}

TEST_F(Connection, CaptureLinesUnstuffsDotsAfterComparingTheTerminator) {
  struct Case {
    const char* name;
    bool unstuff;
    std::vector<std::string> captured;
  };
  // "..", which unstuffs to ".", is compared with the terminator before unstuffing, so it does not
  // end the capture. Three lines are captured in both modes.
  const Case cases[] = {
      {"unstuffed", true, {"a", ".b", "."}},
      {"kept", false, {"a", "..b", ".."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdTCPClient fresh;
    OpenOverMemory(fresh, "a\r\n..b\r\n..\r\n.\r\nafter\r\n");
    TStrings lines;
    EXPECT_EQ(3, fresh.CaptureLines(&lines, ".", c.unstuff));
    EXPECT_EQ(c.captured, lines.Lines());
    EXPECT_EQ("after", fresh.ReadLine());
  }
}

TEST_F(Connection, CaptureLinesIntoAStreamOrNowhere) {
  Open("x\r\n..y\r\n.\r\nz\r\n.\r\n");
  TStringStream stream;
  EXPECT_EQ(2, client.CaptureLines(&stream));
  // The stream target gets lines ended with CR LF and unstuffed by default. The call with no
  // target then consumes "z" and its ".", counting 1.
  EXPECT_EQ("x\r\n.y\r\n", stream.DataString());
  EXPECT_EQ(1, client.CaptureLines());
  EXPECT_THROW(client.ReadLine(), EIdConnClosedGracefully);
}

TEST_F(Connection, CaptureLinesEndsItsReadWorkOnFailure) {
  int begins = 0, ends = 0;
  client.OnWorkBegin = [&](TIdComponent&, TWorkMode mode, std::int64_t) { begins += mode == wmRead; };
  client.OnWorkEnd = [&](TIdComponent&, TWorkMode mode) { ends += mode == wmRead; };
  std::vector<std::int64_t> progress;
  client.OnWork = [&](TIdComponent&, TWorkMode, std::int64_t total) { progress.push_back(total); };
  Open("ab\r\nc\r\n");
  TStrings lines;
  EXPECT_THROW(client.CaptureLines(&lines), EIdConnClosedGracefully);
  EXPECT_EQ(1, begins);
  EXPECT_EQ(1, ends);
  // "ab\r\n" counts 4 and "c\r\n" brings the total to 7. The missing terminator raises, yet the
  // read work still ends and the nesting returns to 0.
  EXPECT_EQ((std::vector<std::int64_t>{4, 7}), progress) << "each consumed byte counts as read work";
  EXPECT_EQ(0, client.WorkNesting(wmRead));
}

TEST_F(Connection, WritesGoOutAtOnceAndCountAsWriteWork) {
  TIdIOHandlerStream& peer = Open("");
  // Each send takes at most 3 bytes, so "STAT\r\n" reports 3 and then 6 and "xy" reports 8. The
  // empty text and the null buffer send nothing.
  peer.MaxSendSize = 3;
  std::vector<std::int64_t> progress;
  client.OnWork = [&](TIdComponent&, TWorkMode mode, std::int64_t total) {
    if (mode == wmWrite) progress.push_back(total);
  };
  client.BeginWork(wmWrite, 8);
  client.WriteLine("STAT");
  client.WriteText("");
  client.WriteBytes("xy", 2);
  client.WriteBytes(nullptr, 4);
  client.EndWork(wmWrite);
  EXPECT_EQ("STAT\r\nxy", peer.Written());
  EXPECT_EQ((std::vector<std::int64_t>{3, 6, 8}), progress);
}

TEST_F(Connection, ReadingOrWritingANeverOpenedConnectionRaisesNotConnected) {
  char byte;
  // Each of the three calls runs on the fixture client, which was never opened.
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    try {
      if (which == 0) client.WriteLine("STAT");
      if (which == 1) client.ReadLine();
      if (which == 2) client.ReadBytes(&byte, 1);
      FAIL() << "no exception";
    } catch (const EIdNotConnected& e) {
      EXPECT_STREQ("Not Connected", e.what());
    }
  }
}

TEST_F(Connection, ASilentPeerEndsInAReadTimeoutThatKeepsTheBytes) {
  client.ReadTimeout = 50;
  TIdIOHandlerStream& peer = Open("partial");
  // Silent leaves the peer open with no more data, so only the read timeout ends the wait.
  // "partial" stays buffered for the later append.
  peer.AtEnd = TIdIOHandlerStream::TEndAction::Silent;
  try {
    client.ReadLine();
    FAIL() << "no exception";
  } catch (const EIdReadTimeout& e) {
    EXPECT_STREQ("Read Timeout", e.what());
  }
  EXPECT_TRUE(client.IsConnected());
  peer.AppendInput(" line\r\n");
  EXPECT_EQ("partial line", client.ReadLine());
}

TEST_F(Connection, ReceiveFailures) {
  struct Case {
    const char* name;
    const char* buffered;
    int error;
    bool dropsSocket;
  };
  // Shutdown and abort with nothing buffered drop the socket. A reset raises at once, even with
  // "abc" waiting, and leaves the peer connected. The message is "Socket Error # " with the
  // number, CR LF, then strerror's text.
  const Case cases[] = {
      {"shutdown-nothing-buffered", "", ESHUTDOWN, true},
      {"abort-nothing-buffered", "", ECONNABORTED, true},
      {"reset-raises-at-once", "", ECONNRESET, false},
      {"reset-with-bytes-buffered", "abc", ECONNRESET, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdTCPClient fresh;
    TIdIOHandlerStream& peer = OpenOverMemory(fresh, c.buffered);
    peer.AtEnd = TIdIOHandlerStream::TEndAction::Error;
    peer.EndError = c.error;
    try {
      fresh.ReadLine();
      FAIL() << "no exception";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(c.error, e.LastError());
      EXPECT_EQ("Socket Error # " + std::to_string(c.error) + "\r\n" + std::strerror(c.error), e.what());
    }
    EXPECT_EQ(!c.dropsSocket, peer.Connected());
  }
}

TEST_F(Connection, AShutdownAfterBufferedBytesLetsThemBeRead) {
  // The shutdown comes after "abc\r\n" and "de" arrive. "abc" reads normally. The read that meets
  // the shutdown returns "" and drops "de", like a graceful close.
  TIdIOHandlerStream& peer = Open("abc\r\nde", {5, 100});
  peer.AtEnd = TIdIOHandlerStream::TEndAction::Error;
  peer.EndError = ESHUTDOWN;
  EXPECT_EQ("abc", client.ReadLine());
  EXPECT_EQ("", client.ReadLine());
  EXPECT_FALSE(peer.Connected());
  EXPECT_THROW(client.ReadLine(), EIdConnClosedGracefully);
}

TEST_F(Connection, SendFailuresDropTheSocketForShutdownAbortReset) {
  // Shutdown, abort, reset and broken pipe drop the socket on a failed send, while ENOBUFS keeps
  // it.
  for (int error : {ESHUTDOWN, ECONNABORTED, ECONNRESET, EPIPE, ENOBUFS}) {
    SCOPED_TRACE(error);
    TIdTCPClient fresh;
    TIdIOHandlerStream& peer = OpenOverMemory(fresh, "");
    peer.SendError = error;
    try {
      fresh.WriteLine("NOOP");
      FAIL() << "no exception";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(error, e.LastError());
    }
    EXPECT_EQ(error == ENOBUFS, peer.Connected());
  }
}

TEST_F(Connection, ASCIIFilterClearsTheTopBit) {
  // Bit 7 is cleared on input: 0xC1 becomes 0x41 "A" and 0xE2 becomes 0x62 "b".
  client.ASCIIFilter = true;
  Open("\xC1\xE2\r\n");
  EXPECT_EQ("Ab", client.ReadLine());
}

TEST_F(Connection, OpenOnAnOpenConnectionRaisesAndKeepsItWorking) {
  Open("line\r\n");
  try {
    // A second open raises without disturbing the open one, and its buffered line still reads.
    client.OpenConnection();
    FAIL() << "no exception";
  } catch (const EIdAlreadyConnected& e) {
    EXPECT_STREQ("Already connected.", e.what());
  }
  EXPECT_EQ("line", client.ReadLine());
}

TEST_F(Connection, CloseConnectionReportsAndKeepsAnAssignedHandler) {
  std::vector<std::string> statuses;
  client.OnStatus = [&](TIdComponent&, TIdStatus, const std::string& text) { statuses.push_back(text); };
  int disconnects = 0;
  client.OnDisconnected = [&](TIdTCPConnection&) { ++disconnects; };
  // The handler here was assigned by the caller, so closing keeps it. Reopening then uses it again
  // and empties "left over" from the input buffer.
  TIdIOHandlerStream& peer = Open("left over\r\n");
  client.CloseConnection();
  EXPECT_EQ((std::vector<std::string>{"Connected.", "Disconnecting.", "Disconnected."}), statuses);
  EXPECT_EQ(1, disconnects);
  EXPECT_FALSE(client.IsConnected());
  ASSERT_EQ(&peer, client.IOHandler());

  client.OpenConnection();  // reopening clears what was left
  EXPECT_EQ(0, client.InputBuffer().ByteCount());
  EXPECT_TRUE(client.IsConnected());
}

}  // namespace

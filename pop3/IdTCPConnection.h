#pragma once
// The command connection: a buffered, line-oriented TCP connection.
//
// Bytes received through the socket handler (TIdIOHandler) collect in the
// input buffer; ReadLine and ReadBytes take them out, waiting for more as
// needed (each wait limited by ReadTimeout). Writes go to the socket at once.
// The command layer on top (SendCommand, ExpectReply, ...) writes a command
// line and reads its reply into LastReply.
//
// Closing: when the peer closes (or a receive fails with a shutdown or an
// abort), the socket is dropped but bytes already received stay readable; a
// read that needs more than is buffered, and every write, then raises
// EIdConnClosedGracefully "Connection Closed Gracefully.".
//
// Failures (all EIdException descendants, messages from IdResourceStrings.h):
//   EIdNotConnected "Not Connected"       read or write on a connection never opened
//   EIdConnClosedGracefully               the peer closed and more data is needed
//   EIdReadTimeout "Read Timeout"          nothing arrived within ReadTimeout
//   EIdReadLnMaxLineLengthExceeded "Max line length exceeded."
//   EIdSocketError "Socket Error # %d\r\n%s" a socket call failed (errno)
//   EIdProtocolReplyError                  a reply code the caller did not allow
//   EIdException (the answer's own text)   an answer went past its budget
//                                          (TIdAnswerBudget, below)
// A connection is used from one thread and has no lock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IdComponent.h"
#include "platform/IdIOHandler.h"
#include "pop3/IdBuffer.h"
#include "pop3/IdRFCReply.h"

// What ReadLine does with a line longer than the limit.
enum TIdMaxLineAction { maException, maSplit };

class TIdTCPConnection : public TIdComponent {
public:
  static constexpr int kDefaultMaxLineLength = 16384;
  static constexpr int kDefaultBufferSize = 32768;

  TIdTCPConnection();
  // Drops the socket without any protocol goodbye. Never throws.
  ~TIdTCPConnection() override;

  // When true, the top bit of every received byte is cleared.
  bool ASCIIFilter = false;
  // Longest line ReadLine accepts, in bytes before the LF (CR included); 0: no limit.
  int MaxLineLength = kDefaultMaxLineLength;
  TIdMaxLineAction MaxLineAction = maException;
  // Limit of each wait for incoming data, in milliseconds; 0: no limit.
  int ReadTimeout = 0;
  // Most bytes taken from the socket by one receive.
  int RecvBufferSize = kDefaultBufferSize;
  // Chunk size of stream writes (sending side).
  int SendBufferSize = kDefaultBufferSize;
  // Fired by CloseConnection, and when a receive or send finds the peer closed.
  std::function<void(TIdTCPConnection& sender)> OnDisconnected;
  // Runs before each receive from the socket, which may wait for the peer:
  // what is buffered cannot serve the read. A front end holding its output
  // back sends it out here, so nothing it printed waits on a slow server.
  std::function<void()> OnInputWait;

  // --- the socket handler ---------------------------------------------------
  // The handler in use, or nullptr.
  TIdIOHandler* IOHandler() const { return handler_.get(); }
  // Assigns a handler (a TLS or in-memory one). The connection owns it for its
  // whole life; CloseConnection keeps it. Without an assigned handler,
  // OpenConnection creates a TIdIOHandlerSocket, which CloseConnection frees.
  void SetIOHandler(std::unique_ptr<TIdIOHandler> handler);

  // --- reading --------------------------------------------------------------
  // The next line without its terminator (an empty terminator means LF; after
  // an LF terminator one CR before it is cut too). maxLength -1 means
  // MaxLineLength, 0 no limit. A line over the limit raises
  // EIdReadLnMaxLineLengthExceeded and stays buffered (maException), or its
  // first maxLength bytes are returned (maSplit). Returns an empty text when
  // the peer closes while an unterminated line is buffered; the next read raises.
  virtual std::string ReadLine(const std::string& terminator = "\n", int maxLength = -1);
  // Reads a line of any length in pieces, for message content (the line ends
  // where FindLineEnd, headers/IdLineEnd.h, says: LF or CR LF; a lone CR is a
  // byte of the line): piece gets the next bytes of the current
  // line, at most most (at least 1). Returns true when piece ends the line
  // (the line end is consumed), false when more of the line follows. Pieces
  // put together give the line's exact bytes. MaxLineLength plays no part.
  // When the peer closes while an unterminated line is buffered: an empty
  // piece and true, the bytes stay, and the next read raises (as ReadLine).
  bool ReadLinePiece(std::string& piece, std::size_t most);
  // Reads a line of any length (as ReadLinePiece) and returns its first keep
  // bytes; the rest is read and dropped. cut tells whether anything was.
  std::string ReadLineCutAt(std::size_t keep, bool* cut = nullptr);
  // Waits until count bytes are buffered, copies them into buffer and consumes
  // them. count <= 0 or no buffer: nothing happens.
  void ReadBytes(void* buffer, int count);
  // Reads lines (message content: of any length) up to the terminator line
  // (compared before unstuffing) into dest; with unstuffDots a line starting
  // with ".." loses its first dot. A stream gets long lines in pieces.
  // Returns how many lines were captured. A stream gets each line and CR LF;
  // no destination drops the lines. Read work brackets the capture.
  int CaptureLines(TStrings* dest, const std::string& terminator = ".", bool unstuffDots = true);
  int CaptureLines(TStream* dest, const std::string& terminator = ".", bool unstuffDots = true);
  int CaptureLines(std::nullptr_t = nullptr, const std::string& terminator = ".", bool unstuffDots = true);
  // One receive step: the count of bytes appended to the input buffer, 0 only
  // when the connection turned out closed while unread bytes remain.
  virtual int FillInputBuffer();

  // --- writing --------------------------------------------------------------
  // Sends the bytes of text (nothing for an empty text).
  virtual void WriteText(std::string_view text);
  // Sends text followed by CR LF, in one write. A text holding CR, LF or NUL
  // would smuggle a second command behind the first (a password with a line
  // break in it): it raises EIdCommandRefused "Command not sent: it holds a
  // CR, LF or NUL byte." and nothing is sent.
  virtual void WriteLine(std::string_view text);
  // Sends each line followed by CR LF, all in one write (pipelining); every
  // line is checked as WriteLine checks it before any byte is sent.
  void WriteLines(const std::vector<std::string>& lines);
  // Sends count bytes. count <= 0 or no buffer: nothing happens. Every write
  // of the connection ends here, and CheckOutgoing sees the bytes first.
  void WriteBytes(const void* buffer, int count);

  // --- commands and replies -------------------------------------------------
  // Writes line and reads its reply; allowedCode -1 accepts every code.
  // Returns the reply's code.
  TIdReplyCode SendCommand(const std::string& line, TIdReplyCode allowedCode = -1);
  virtual TIdReplyCode SendCommand(const std::string& line, const TIdReplyCodes& allowedCodes);
  // Reads a reply and checks its code.
  virtual TIdReplyCode ExpectReply(const TIdReplyCodes& allowedCodes);
  // Reads one reply (blank lines skipped, lines trimmed; when ReplyContinues
  // its first line, "nnn-" lines continue it up to the "nnn " line) into
  // LastReply. A reply line over the line limit, or a reply of more than
  // kMaxReplyLines lines or kMaxReplyBytes bytes, or kMaxReplyLines blank
  // lines in a row (headers/IdBudget.h:
  // EIdReplyTooLong "Reply too long: ..."), leaves the connection out of step
  // with the server: it is closed (DropOutOfStep) before the error passes on.
  // Once its first byte has come, a reply keeps the pace of an answer
  // (TIdAnswerBudget): one trickling in fails with EIdReadTimeout.
  void ReadReply();
  // Returns code when allowedCodes is empty or holds it; else RaiseReplyError().
  virtual TIdReplyCode CheckReply(TIdReplyCode code, const TIdReplyCodes& allowedCodes);
  // Raises EIdProtocolReplyError with LastReply's code and its text lines,
  // each followed by CR LF.
  [[noreturn]] virtual void RaiseReplyError();
  // Reads lines until one is non-empty after trimming, at most attempts lines;
  // returns the trimmed line (empty when all were blank).
  std::string ReadNonEmptyLine(int attempts);
  // The last reply read; it keeps the last reply after a failure.
  TIdRFCReply& LastReply() { return lastReply_; }
  const TIdRFCReply& LastReply() const { return lastReply_; }

  // --- connection state -----------------------------------------------------
  virtual bool IsConnected();
  // Reports hsDisconnecting, drops the socket, frees a handler the connection
  // created, fires OnDisconnected, reports hsDisconnected.
  virtual void CloseConnection();
  // Closes the socket with no protocol goodbye.
  virtual void DropSocket();
  // After a failure that leaves the connection out of step with the server
  // (the rest of a reply or message unread): closes the connection as
  // TIdTCPConnection::CloseConnection does, without any protocol goodbye
  // (the server would not read it in step), and discards what is buffered.
  // The next command then raises EIdNotConnected "Not Connected" (when the
  // connection made its own socket handler) and connecting works again.
  // A connection dropped so already (its own handler released, nothing
  // buffered) is left as it is. Never throws.
  void DropOutOfStep() noexcept;
  // Notices a closed peer (dropping the socket once, with hsDisconnected and
  // OnDisconnected); with raiseIfDisconnected raises EIdConnClosedGracefully
  // when disconnected and nothing is buffered (or ignoreBuffer).
  virtual void DetectDisconnect(bool raiseIfDisconnected, bool ignoreBuffer);
  // Empties the input buffer and clears PeerClosed.
  virtual void ClearInput();

  bool PeerClosed() const { return peerClosed_; }
  const TIdManagedBuffer& InputBuffer() const { return input_; }

protected:
  virtual void DoOnDisconnected();
  // Whether a reply goes on after its first line: a fourth byte "-" ("250-").
  // A protocol whose status is always one line says no.
  virtual bool ReplyContinues(const std::string& firstLine) const;
  // Sees every byte bound for the socket before it is sent (WriteBytes, and
  // through it WriteText, WriteLine, WriteLines and stream writes); raising
  // here sends nothing. A client that may send only some commands (a
  // read-only POP3 client) refuses the others here. The plain connection
  // sends anything.
  virtual void CheckOutgoing(std::string_view bytes);
  // Makes the connection own handler; created handlers are freed on close.
  void AdoptIOHandler(std::unique_ptr<TIdIOHandler> handler, bool createdByConnection);
  // Whether a handler is assigned and its socket open.
  bool HandlerOpen() const { return handler_ && handler_->Connected(); }
  // Runs call on the handler; a handler released meanwhile (an anti-freeze
  // step may close the connection) is freed only once the call returns.
  // Raises EIdNotConnected "Not Connected" when no handler is assigned.
  void WithIOHandler(const std::function<void(TIdIOHandler&)>& call);

private:
  friend class TIdAnswerBudget;
  // The answer being read (TIdAnswerBudget): what it may take and has taken.
  struct TAnswer {
    std::int64_t MostBytes = -1;  // -1: no answer being read
    std::int64_t SpentBytes = 0;
    const char* BeyondText = nullptr;
    // The pace: bytes received since SpanStart.
    std::chrono::steady_clock::time_point SpanStart;
    std::int64_t SpanBytes = 0;
  };
  // Counts bytes the input buffer gave up against the answer's budget.
  void SpendAnswerBytes(std::int64_t count);
  // Before a wait inside an answer: has it brought enough in the last
  // ReadTimeout?
  void CheckAnswerPace();
  int CaptureInto(const std::function<void(std::string_view piece, bool lineEnded)>& sink,
                  const std::string& terminator, bool unstuffDots);
  int ReceiveOnce();
  void AppendReceived(int count);
  void ReleaseCreatedHandler();
  void SendAll(std::string_view bytes);
  void ReadReplyLines();

  std::unique_ptr<TIdIOHandler> handler_;
  // A created handler released while one of its own calls is still running
  // (the anti-freeze step may close the connection); freed once that returns.
  std::unique_ptr<TIdIOHandler> retired_;
  bool handlerCreated_ = false;
  int handlerCalls_ = 0;
  bool peerClosed_ = false;
  TIdManagedBuffer input_;
  TIdSimpleBuffer scratch_;
  TIdRFCReply lastReply_;
  TAnswer answer_;
};

// The answer now being read (a message after its "+OK", say), for as long
// as this lives; the connection is as before afterwards. Two rules hold
// whichever read takes the bytes (ReadLine, ReadLinePiece, ReadBytes,
// CaptureLines, a stream over the connection): they are counted where the
// input buffer gives them up.
// - Size: past mostBytes the connection, out of step, is closed
//   (DropOutOfStep) and EIdException beyondText is raised. A negative
//   mostBytes sets no size (an answer whose length has bounds of its own).
// - Pace: with a ReadTimeout, an answer that still needs more must have
//   brought kMinAnswerBytesPerTimeout bytes (headers/IdBudget.h) in every
//   ReadTimeout; else the connection is closed and EIdReadTimeout
//   "Read Timeout" is raised. ReadTimeout alone bounds each wait, not the
//   answer: a byte now and then would hold the reader for ever.
// The wait for an answer's first byte has ReadTimeout alone, so a server
// may think before it answers; a reply (ReadReply) keeps the pace once its
// first byte has come.
class TIdAnswerBudget {
public:
  TIdAnswerBudget(TIdTCPConnection& connection, std::int64_t mostBytes, const char* beyondText);
  ~TIdAnswerBudget() { connection_.answer_ = before_; }
  TIdAnswerBudget(const TIdAnswerBudget&) = delete;
  TIdAnswerBudget& operator=(const TIdAnswerBudget&) = delete;

private:
  TIdTCPConnection& connection_;
  TIdTCPConnection::TAnswer before_;
};

// Runs step before whatever the connection's OnInputWait does already, for
// as long as it lives; the hook is as it was afterwards. Work that need not
// wait for the server's answer (rows already at hand, output held back) is
// done while the answer is on its way.
class TIdInputWaitStep {
public:
  TIdInputWaitStep(TIdTCPConnection& connection, std::function<void()> step)
      : connection_(connection), before_(connection.OnInputWait) {
    connection_.OnInputWait = [this, step = std::move(step)] {
      step();
      if (before_) before_();
    };
  }
  ~TIdInputWaitStep() { connection_.OnInputWait = before_; }
  TIdInputWaitStep(const TIdInputWaitStep&) = delete;
  TIdInputWaitStep& operator=(const TIdInputWaitStep&) = delete;

private:
  TIdTCPConnection& connection_;
  std::function<void()> before_;
};

#include "pop3/IdTCPConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdLineEnd.h"
#include "headers/IdResourceStrings.h"
#include "platform/IdAntiFreeze.h"

namespace {

// Receive failures after which the socket is gone (shutdown, abort).
bool IsDroppingRecvError(int error) { return error == ESHUTDOWN || error == ECONNABORTED; }

// Send failures after which the socket is gone: shutdown, abort, reset, and
// EPIPE, the POSIX form of sending on a connection the peer has shut.
bool IsDroppingSendError(int error) {
  return error == ESHUTDOWN || error == ECONNABORTED || error == ECONNRESET || error == EPIPE;
}

// A command line must be one line: CR or LF would end it early and start
// another command with the rest, NUL ends it early on many servers.
void RefuseLineBreaks(std::string_view line) {
  if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw EIdCommandRefused(RSIdText::UnsafeCommandLine);
}

// Counts the calls into the handler that are running, so that a handler
// released meanwhile (by an anti-freeze step) is freed only once they return.
struct HandlerCallGuard {
  explicit HandlerCallGuard(int& calls, std::unique_ptr<TIdIOHandler>& retired) : calls_(calls), retired_(retired) {
    ++calls_;
  }
  ~HandlerCallGuard() {
    if (--calls_ == 0) retired_.reset();
  }
  int& calls_;
  std::unique_ptr<TIdIOHandler>& retired_;
};

}  // namespace

TIdTCPConnection::TIdTCPConnection() {
  input_.OnBytesRemoved = [this](std::int64_t count) {
    DoWork(wmRead, count);
    SpendAnswerBytes(count);
  };
}

TIdTCPConnection::~TIdTCPConnection() {
  if (handler_) handler_->Close();
}

void TIdTCPConnection::SetIOHandler(std::unique_ptr<TIdIOHandler> handler) {
  AdoptIOHandler(std::move(handler), false);
}

void TIdTCPConnection::WithIOHandler(const std::function<void(TIdIOHandler&)>& call) {
  if (!handler_) throw EIdNotConnected(RSIdText::NotConnected);
  HandlerCallGuard guard(handlerCalls_, retired_);
  call(*handler_);
}

void TIdTCPConnection::AdoptIOHandler(std::unique_ptr<TIdIOHandler> handler, bool createdByConnection) {
  if (handler && !handler->OnStatus) {
    handler->OnStatus = [this](TIdComponent& sender, TIdStatus status, const std::string& text) {
      if (OnStatus) OnStatus(sender, status, text);
    };
  }
  if (handlerCalls_ > 0) retired_ = std::move(handler_);
  handler_ = std::move(handler);
  handlerCreated_ = createdByConnection;
}

// --- connection state -------------------------------------------------------

void TIdTCPConnection::DetectDisconnect(bool raiseIfDisconnected, bool ignoreBuffer) {
  bool disconnected;
  if (peerClosed_ || !handler_) {
    if (HandlerOpen()) {
      DropSocket();
      DoStatus(hsDisconnected);
      DoOnDisconnected();
    }
    disconnected = handler_ != nullptr;
  } else {
    disconnected = !handler_->Connected();
  }
  if (disconnected && raiseIfDisconnected && (input_.ByteCount() == 0 || ignoreBuffer))
    throw EIdConnClosedGracefully(RSIdText::ConnectionClosedGracefully);
}

bool TIdTCPConnection::IsConnected() {
  DetectDisconnect(false, false);
  return HandlerOpen();
}

void TIdTCPConnection::DropSocket() {
  if (!handler_) return;
  peerClosed_ = true;
  handler_->Close();
}

void TIdTCPConnection::ReleaseCreatedHandler() {
  if (!handlerCreated_) return;
  if (handlerCalls_ > 0) retired_ = std::move(handler_);
  handler_.reset();
  handlerCreated_ = false;
}

void TIdTCPConnection::CloseConnection() {
  DoStatus(hsDisconnecting);
  DropSocket();
  ReleaseCreatedHandler();
  DoOnDisconnected();
  DoStatus(hsDisconnected);
}

void TIdTCPConnection::DropOutOfStep() noexcept {
  if (!handler_ && input_.ByteCount() == 0) return;  // dropped already: no second OnDisconnected
  try {
    TIdTCPConnection::CloseConnection();
  } catch (...) {
    // Closing is best effort here: a failing OnDisconnected or status handler
    // must not hide the failure that made the connection unusable.
  }
  input_.Clear();
}

void TIdTCPConnection::ClearInput() {
  input_.Clear();
  peerClosed_ = false;
}

void TIdTCPConnection::DoOnDisconnected() {
  if (OnDisconnected) OnDisconnected(*this);
}

// --- receiving --------------------------------------------------------------

int TIdTCPConnection::FillInputBuffer() {
  DetectDisconnect(true, false);
  if (!IsConnected()) throw EIdNotConnected(RSIdText::NotConnected);
  int count;
  do {
    count = ReceiveOnce();
    DetectDisconnect(true, false);
  } while (count == 0 && IsConnected());
  return count;
}

// Waits for data, receives once and appends what came; returns the count,
// 0 when the peer closed or the socket was dropped by a shutdown or abort.
int TIdTCPConnection::ReceiveOnce() {
  const int limit = ReadTimeout == 0 ? TIdIOHandler::kWaitForever : ReadTimeout;
  CheckAnswerPace();
  if (OnInputWait) OnInputWait();
  int count;
  {
    HandlerCallGuard guard(handlerCalls_, retired_);
    if (!handler_->Readable(limit)) throw EIdReadTimeout(RSIdText::ReadTimeout);
    if (!handler_) throw EIdNotConnected(RSIdText::NotConnected);
    scratch_.SetSize(RecvBufferSize);
    count = handler_->Recv(scratch_.Memory(), RecvBufferSize);
  }
  peerClosed_ = count == 0;
  if (count < 0) {
    const int error = handler_->LastError();
    if (!IsDroppingRecvError(error)) RaiseSocketError(error);
    count = 0;
    DropSocket();
    if (input_.ByteCount() == 0) RaiseSocketError(error);
  }
  if (count > 0) {
    AppendReceived(count);
    answer_.SpanBytes += count;
  }
  // A steady flow of data never leaves a wait empty-handed, so the idle step
  // alone would leave the window unpainted for the whole download.
  TIdAntiFreeze::DoProcessWhileBusy();
  return count;
}

// --- the answer being read ---------------------------------------------------

TIdAnswerBudget::TIdAnswerBudget(TIdTCPConnection& connection, std::int64_t mostBytes, const char* beyondText)
    : connection_(connection), before_(connection.answer_) {
  const std::int64_t most = mostBytes < 0 ? std::numeric_limits<std::int64_t>::max() : mostBytes;
  connection_.answer_ = {most, 0, beyondText, std::chrono::steady_clock::now(), 0};
}

// Throwing here leaves the buffer consistent: it has given the bytes up
// already, and nothing of them is read again.
void TIdTCPConnection::SpendAnswerBytes(std::int64_t count) {
  if (answer_.MostBytes < 0) return;
  answer_.SpentBytes += count;
  if (answer_.SpentBytes <= answer_.MostBytes) return;
  const std::string text = answer_.BeyondText ? answer_.BeyondText : "";
  DropOutOfStep();
  throw EIdException(text);
}

// The low-speed rule: judged only when the answer needs more, so an answer
// that ends within its span never fails it.
void TIdTCPConnection::CheckAnswerPace() {
  if (answer_.MostBytes < 0 || ReadTimeout <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - answer_.SpanStart < std::chrono::milliseconds(ReadTimeout)) return;
  if (answer_.SpanBytes < kMinAnswerBytesPerTimeout) {
    DropOutOfStep();
    throw EIdReadTimeout(RSIdText::ReadTimeout);
  }
  answer_.SpanStart = now;
  answer_.SpanBytes = 0;
}

// The scratch buffer keeps its RecvBufferSize bytes: only the first count are
// taken. Cutting it to the count would make the next receive grow it again,
// zero-filling up to 32 KB for every short reply.
void TIdTCPConnection::AppendReceived(int count) {
  if (ASCIIFilter) {
    char* bytes = scratch_.Memory();
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>(bytes[i] & 0x7F);
  }
  input_.Append(std::string_view(scratch_.Memory(), static_cast<std::size_t>(count)));
}

// --- reading ----------------------------------------------------------------

std::string TIdTCPConnection::ReadLine(const std::string& terminator, int maxLength) {
  const std::string& term = terminator.empty() ? std::string("\n") : terminator;
  if (maxLength == -1) maxLength = MaxLineLength;
  // A negative limit would take nothing and never advance: it counts as none.
  const std::size_t limit = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
  std::size_t searched = 0;  // unread bytes already searched by this call
  std::size_t found = std::string_view::npos;
  for (;;) {
    const std::string_view unread = input_.Bytes();
    if (!unread.empty()) {
      // Step back so a terminator split across two receives is still found.
      const std::size_t from = searched >= term.size() - 1 ? searched - (term.size() - 1) : 0;
      found = term.size() == 1 ? unread.find(term[0], from) : unread.find(term, from);
      searched = unread.size();
    }
    const bool tooLong = limit != 0 && (found != std::string_view::npos ? found > limit : searched > limit);
    if (tooLong) {
      if (MaxLineAction == maException)
        throw EIdReadLnMaxLineLengthExceeded(RSIdText::MaxLineLengthExceeded);
      return input_.TakeBytes(static_cast<std::int64_t>(limit));
    }
    if (found != std::string_view::npos) break;
    DetectDisconnect(true, true);
    if (FillInputBuffer() == 0) return std::string();
  }
  std::string line = input_.TakeBytes(static_cast<std::int64_t>(found + term.size()));
  line.resize(found);
  if (term == "\n" && !line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool TIdTCPConnection::ReadLinePiece(std::string& piece, std::size_t most) {
  if (most == 0) most = 1;
  std::size_t searched = 0;
  for (;;) {
    const std::string_view unread = input_.Bytes();
    const TIdLineEnd end = FindLineEnd(unread, searched);
    searched = unread.size();
    if (end.Content > most) break;
    if (end.Length > 0) {
      piece.assign(unread.data(), end.Content);
      input_.DiscardBytes(static_cast<std::int64_t>(end.Content + end.Length));
      return true;
    }
    DetectDisconnect(true, true);
    if (FillInputBuffer() == 0) {
      piece.clear();
      return true;
    }
  }
  piece.assign(input_.Bytes().data(), most);
  input_.DiscardBytes(static_cast<std::int64_t>(most));
  return false;
}

std::string TIdTCPConnection::ReadLineCutAt(std::size_t keep, bool* cut) {
  // Dropped bytes are read in pieces of this size, never held together.
  constexpr std::size_t kSkipPiece = 65536;
  std::string line;
  bool ended = ReadLinePiece(line, keep);
  if (cut) *cut = !ended;
  std::string skipped;
  while (!ended) ended = ReadLinePiece(skipped, kSkipPiece);
  return line;
}

void TIdTCPConnection::ReadBytes(void* buffer, int count) {
  if (count <= 0 || !buffer) return;
  while (input_.ByteCount() < count) {
    FillInputBuffer();
    DetectDisconnect(true, true);
  }
  std::memcpy(buffer, input_.Bytes().data(), static_cast<std::size_t>(count));
  input_.DiscardBytes(count);
}

int TIdTCPConnection::CaptureInto(const std::function<void(std::string_view, bool)>& sink,
                                  const std::string& terminator, bool unstuffDots) {
  // Captured lines are message content: of any length, passed on in pieces.
  constexpr std::size_t kPiece = 65536;
  const std::size_t most = std::max(kPiece, terminator.size());
  int count = 0;
  BeginWork(wmRead, 0);
  try {
    std::string piece;
    for (;;) {
      bool ended = ReadLinePiece(piece, most);
      if (ended && piece == terminator) break;
      std::string_view first = piece;
      if (unstuffDots && first.size() >= 2 && first[0] == '.' && first[1] == '.') first.remove_prefix(1);
      ++count;
      if (sink) sink(first, ended);
      while (!ended) {
        ended = ReadLinePiece(piece, kPiece);
        if (sink) sink(piece, ended);
      }
    }
  } catch (...) {
    EndWork(wmRead);
    throw;
  }
  EndWork(wmRead);
  return count;
}

int TIdTCPConnection::CaptureLines(TStrings* dest, const std::string& terminator, bool unstuffDots) {
  if (!dest) return CaptureLines(nullptr, terminator, unstuffDots);
  std::string line;
  return CaptureInto(
      [dest, &line](std::string_view piece, bool ended) {
        line.append(piece);
        if (!ended) return;
        dest->Add(std::move(line));
        line.clear();
      },
      terminator, unstuffDots);
}

int TIdTCPConnection::CaptureLines(TStream* dest, const std::string& terminator, bool unstuffDots) {
  if (!dest) return CaptureLines(nullptr, terminator, unstuffDots);
  std::string bytes;
  return CaptureInto(
      [dest, &bytes](std::string_view piece, bool ended) {
        bytes.assign(piece);
        if (ended) bytes += "\r\n";
        dest->WriteText(bytes);
      },
      terminator, unstuffDots);
}

int TIdTCPConnection::CaptureLines(std::nullptr_t, const std::string& terminator, bool unstuffDots) {
  return CaptureInto(nullptr, terminator, unstuffDots);
}

// --- writing ----------------------------------------------------------------

void TIdTCPConnection::WriteText(std::string_view text) {
  if (!text.empty()) WriteBytes(text.data(), static_cast<int>(text.size()));
}

void TIdTCPConnection::WriteLine(std::string_view text) {
  RefuseLineBreaks(text);
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text).append("\r\n");
  WriteText(line);
}

void TIdTCPConnection::WriteLines(const std::vector<std::string>& lines) {
  std::string batch;
  for (const std::string& line : lines) {
    RefuseLineBreaks(line);
    batch.append(line).append("\r\n");
  }
  WriteText(batch);
}

void TIdTCPConnection::CheckOutgoing(std::string_view) {}

void TIdTCPConnection::WriteBytes(const void* buffer, int count) {
  if (count <= 0 || !buffer) return;
  CheckOutgoing(std::string_view(static_cast<const char*>(buffer), static_cast<std::size_t>(count)));
  DetectDisconnect(true, true);
  if (!IsConnected()) throw EIdNotConnected(RSIdText::NotConnected);
  // A copy: an anti-freeze step between sends may run code that changes the caller's bytes.
  const std::string bytes(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
  SendAll(bytes);
}

void TIdTCPConnection::SendAll(std::string_view bytes) {
  std::size_t position = 0;
  while (position < bytes.size()) {
    if (!handler_) throw EIdNotConnected(RSIdText::NotConnected);
    int sent;
    {
      HandlerCallGuard guard(handlerCalls_, retired_);
      sent = handler_->Send(bytes.data() + position, static_cast<int>(bytes.size() - position));
      TIdAntiFreeze::DoProcess(false, false);
    }
    peerClosed_ = sent == 0;
    DetectDisconnect(true, false);
    if (sent < 0) {
      if (!handler_) throw EIdNotConnected(RSIdText::NotConnected);
      const int error = handler_->LastError();
      if (IsDroppingSendError(error)) DropSocket();
      RaiseSocketError(error);
    }
    DoWork(wmWrite, sent);
    position += static_cast<std::size_t>(sent);
  }
}

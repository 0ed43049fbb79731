/*
 * Plays a scripted peer: Recv reads an input stream from its current position, shaped by RecvSizes
 * and AtEnd, and Send appends to written_, cut short by MaxSendSize or failed by SendError. The
 * stream position is the only read cursor, so AppendInput writes at the end and then puts the
 * position back.
 */
#include "platform/IdIOHandlerStream.h"

#include <algorithm>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

TIdIOHandlerStream::TIdIOHandlerStream(std::unique_ptr<TStream> input) : input_(std::move(input)) {}

TIdIOHandlerStream::TIdIOHandlerStream(std::string input)
    : input_(std::make_unique<TStringStream>(std::move(input))) {}

void TIdIOHandlerStream::AppendInput(std::string_view bytes) {
  const std::int64_t position = input_->Position();
  input_->Seek(0, TSeekOrigin::soEnd);
  input_->WriteText(bytes);
  input_->SetPosition(position);
}

void TIdIOHandlerStream::ConnectTo(const TIdConnectTarget&, int) {
  open_ = true;
  AfterConnect();
}

bool TIdIOHandlerStream::InputLeft() { return input_->Position() < input_->Size(); }

bool TIdIOHandlerStream::WaitReadable(int) { return InputLeft() || AtEnd != TEndAction::Silent; }

int TIdIOHandlerStream::NextRecvLimit(int size) const {
  if (RecvSizes.empty()) return size;
  // Receives past the list's end keep using its last entry: RecvSizes {3, 1} limits receives 0, 1,
  // 2 to 3, 1, 1 bytes.
  const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(recvCount_), RecvSizes.size() - 1);
  return std::max(1, std::min(size, RecvSizes[index]));
}

int TIdIOHandlerStream::Recv(void* buffer, int size) {
  if (!open_) throw EIdClosedSocket(RSIdText::StatusDisconnected);
  if (!InputLeft() && AtEnd == TEndAction::Error) {
    SetLastError(EndError);
    return kSocketErrorMarker;
  }
  const auto n = static_cast<int>(input_->Read(buffer, NextRecvLimit(size)));
  // Only receives that return bytes advance the RecvSizes index, so an error or an end-of-input
  // result leaves the pattern where it was.
  if (n > 0) ++recvCount_;
  return n;
}

int TIdIOHandlerStream::Send(const void* buffer, int size) {
  if (!open_) throw EIdClosedSocket(RSIdText::StatusDisconnected);
  if (SendError != 0) {
    SetLastError(SendError);
    return kSocketErrorMarker;
  }
  const int n = MaxSendSize > 0 ? std::min(size, MaxSendSize) : size;
  written_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(n));
  return n;
}

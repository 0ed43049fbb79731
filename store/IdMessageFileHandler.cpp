/*
 * Serves a message file as the byte stream of a POP3 reply to RETR. Recv hands out pending_ from
 * taken_ onward. When that is used up, ReadBlock drops the bytes already taken, reads the next
 * file block and passes it through StuffBlock, whose atLineStart_ carries the line state across
 * blocks. At end of file the terminator replaces pending_ once, and every later call returns 0.
 */
#include "store/IdMessageFileHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

TIdMessageFileHandler::TIdMessageFileHandler(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
  if (file_ == nullptr) throw EIdException(Format(RSIdText::CannotReadFile, path.c_str(), std::strerror(errno)));
}

TIdMessageFileHandler::~TIdMessageFileHandler() { std::fclose(file_); }

void TIdMessageFileHandler::StuffBlock(const char* data, std::size_t size) {
  // Only a "." at a line start needs a second one: copy the runs between them.
  std::size_t copied = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const void* dot = std::memchr(data + i, '.', size - i);
    if (dot == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const char*>(dot) - data);
    // A dot at a block's first byte is at a line start only when the previous block ended with
    // "\n"; e.g. blocks "a\n" and ".b" give "a\n..b".
    if (i == 0 ? atLineStart_ : data[i - 1] == '\n') {
      pending_.append(data + copied, i - copied);
      pending_ += '.';
      copied = i;
    }
  }
  pending_.append(data + copied, size - copied);
  if (size > 0) atLineStart_ = data[size - 1] == '\n';
}

bool TIdMessageFileHandler::ReadBlock() {
  char block[kReadBlockSize];
  const std::size_t got = std::fread(block, 1, sizeof block, file_);
  if (got == 0) return false;
  pending_.erase(0, taken_);
  taken_ = 0;
  StuffBlock(block, got);
  return true;
}

int TIdMessageFileHandler::Recv(void* buffer, int size) {
  if (!open_) throw EIdClosedSocket(RSIdText::StatusDisconnected);
  if (taken_ == pending_.size() && !ended_ && !ReadBlock()) {
    // When the file's last byte is not "\n", a line end comes before the "." line: a file ending
    // "x" is served as "x\r\n.\r\n".
    pending_ = atLineStart_ ? ".\r\n" : "\r\n.\r\n";
    taken_ = 0;
    ended_ = true;
  }
  const std::size_t count = std::min(pending_.size() - taken_, static_cast<std::size_t>(std::max(size, 0)));
  std::memcpy(buffer, pending_.data() + taken_, count);
  taken_ += count;
  return static_cast<int>(count);
}

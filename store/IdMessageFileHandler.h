#pragma once
// A socket handler that serves a saved message file as a POP3 server would
// send it after "+OK" to RETR: every line that begins with "." gets a second
// one (dot-stuffing), a missing final line end is added, and the "." line
// ends it. The file is read in blocks as the connection asks, so memory stays
// bounded whatever its size. CR LF and LF line ends both pass.
#include <cstdio>
#include <string>

#include "platform/IdIOHandler.h"

class TIdMessageFileHandler : public TIdIOHandler {
public:
  static constexpr std::size_t kReadBlockSize = 1 << 16;

  // Opens the file; raises EIdException "Cannot read "%s": %s" when it cannot.
  explicit TIdMessageFileHandler(const std::string& path);
  ~TIdMessageFileHandler() override;

  void Open() override { open_ = true; }
  void ConnectTo(const TIdConnectTarget&, int) override { open_ = true; }
  bool Connected() const override { return open_; }
  // The next stuffed bytes; 0 once the terminator has been served (the
  // "peer" closes).
  int Recv(void* buffer, int size) override;
  // Nothing is sent to a file; writes are accepted and dropped.
  int Send(const void*, int size) override { return size; }
  void Close() noexcept override { open_ = false; }

protected:
  bool WaitReadable(int) override { return true; }

private:
  // Refills pending_ from the file; false at the end of the file.
  bool ReadBlock();
  void StuffBlock(const char* data, std::size_t size);

  std::FILE* file_ = nullptr;
  std::string pending_;   // stuffed bytes not yet received
  std::size_t taken_ = 0; // of pending_
  bool atLineStart_ = true;
  bool ended_ = false;    // the terminator has been queued
  bool open_ = false;
};

#pragma once
// A socket handler over bytes in memory or a stream: what a connection reads
// comes from an input stream, what it writes is collected. It lets a whole
// session, or a saved message file, pass through the connection without a
// network.
//
//   auto handler = std::make_unique<TIdIOHandlerStream>("+OK ready\r\n");
//   handler->RecvSizes = {3, 1};      // receives of 3 bytes, then 1 byte each
//   connection.SetIOHandler(std::move(handler));
//
// Open() and ConnectTo() just mark the handler open; Close() marks it closed.
// The input is read from where the last receive stopped, also across a
// reopen. What happens once the input is used up is set by AtEnd.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "headers/IdClasses.h"
#include "platform/IdIOHandler.h"

class TIdIOHandlerStream : public TIdIOHandler {
public:
  // What the "peer" does once every input byte has been received.
  enum class TEndAction {
    Close,    // receives return 0: the peer closed
    Silent,   // nothing more ever becomes readable (a read time-out follows)
    Error,    // receives fail with EndError
  };

  // Reads from an input stream (read from its current position).
  explicit TIdIOHandlerStream(std::unique_ptr<TStream> input);
  // Reads the given bytes.
  explicit TIdIOHandlerStream(std::string input = std::string());

  TEndAction AtEnd = TEndAction::Close;
  // The errno of a failing receive at the end (TEndAction::Error).
  int EndError = 0;
  // Receive sizes, in order: receive n returns at most RecvSizes[n] bytes;
  // the last entry repeats. Empty: as many as the caller asks for.
  std::vector<int> RecvSizes;
  // At most this many bytes per send (0: all). Models short writes.
  int MaxSendSize = 0;
  // When not 0, every send fails with this errno.
  int SendError = 0;

  // Every byte sent so far.
  const std::string& Written() const { return written_; }
  // How many receives returned bytes so far.
  int RecvCount() const { return recvCount_; }
  // Appends bytes to the input (a string input only).
  void AppendInput(std::string_view bytes);

  void Open() override { open_ = true; }
  void ConnectTo(const TIdConnectTarget& target, int timeoutMs) override;
  bool Connected() const override { return open_; }
  int Recv(void* buffer, int size) override;
  int Send(const void* buffer, int size) override;
  void Close() noexcept override { open_ = false; }

protected:
  // Never waits: readable when input remains or the end is a close or an
  // error; an unlimited wait on a silent end reports "not readable" instead
  // of hanging.
  bool WaitReadable(int ms) override;

private:
  bool InputLeft();
  int NextRecvLimit(int size) const;

  std::unique_ptr<TStream> input_;
  std::string written_;
  bool open_ = false;
  int recvCount_ = 0;
};

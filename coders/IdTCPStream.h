#pragma once
// A byte stream over a command connection, the source part decoders read a
// part from.
#include <cstdint>

#include "headers/IdClasses.h"

class TIdTCPConnection;

// Reads and writes go to the connection; the stream has no position. Lines
// are not read through Read: ReadStreamLine (IdMessageCoder.h) recognises this
// stream and reads the line with the connection's own ReadLine.
class TIdTCPStream : public TStream {
public:
  // The connection is not owned and must outlive the stream.
  explicit TIdTCPStream(TIdTCPConnection& connection) : connection_(connection) {}

  // Reads exactly count bytes with ReadBytes (waiting as needed, failing as
  // the connection fails); returns count.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Sends count bytes with WriteBytes; returns count.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Positioning is not supported: always -1.
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return -1; }
  const char* ClassName() const override { return "TIdTCPStream"; }

  TIdTCPConnection& Connection() { return connection_; }

private:
  TIdTCPConnection& connection_;
};

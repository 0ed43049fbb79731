#pragma once
// The socket handler a connection reads and writes through.
//
// A handler owns at most one open "socket" (a TCP socket, a TLS session, an
// in-memory byte source for tests). The connection above it only ever calls
// the operations below, so a handler can be swapped without touching the
// connection. Status changes (resolving, connecting) go out through OnStatus.
#include <string>

#include "platform/IdComponent.h"

// Where to connect and which local address to bind first.
struct TIdConnectTarget {
  std::string Host;
  int Port = 0;
  std::string BoundIP;  // empty: any local address
  int BoundPort = 0;    // 0: any local port
};

class TIdIOHandler : public TIdComponent {
public:
  // Readable(): wait without a time limit.
  static constexpr int kWaitForever = -2;
  // ConnectTo(): a plain connect that waits as long as the system does.
  static constexpr int kPlainConnect = 0;
  // Recv()/Send(): the call failed; LastError() tells why.
  static constexpr int kSocketErrorMarker = -1;

  // When false, the Nagle delay is switched off on connect.
  bool UseNagle = true;

  // Prepares a fresh socket, closing one that is still open.
  virtual void Open() = 0;
  // Connects to target. timeoutMs: kPlainConnect waits as the system does,
  // kWaitForever is a timed connect without limit, above 0 a timed connect of
  // that many milliseconds (sliced, running the anti-freeze step meanwhile).
  // Raises EIdSocketError (plain connect), EIdConnectException with the socket
  // error's message (timed connect), EIdConnectTimeout "Connect timed out.".
  // Calls AfterConnect() once the connection stands.
  virtual void ConnectTo(const TIdConnectTarget& target, int timeoutMs) = 0;
  // Whether the socket is open.
  virtual bool Connected() const = 0;
  // Whether data, or the peer's close, can be read within ms milliseconds
  // (kWaitForever: no limit). Data already held inside the handler counts as
  // readable at once. While the anti-freeze is in use the wait is sliced and
  // the anti-freeze step runs after each slice.
  // Raises EIdConnClosedGracefully "Connection Closed Gracefully." when no
  // socket is open.
  bool Readable(int ms);
  // Receives up to size bytes: the count, 0 when the peer closed, or
  // kSocketErrorMarker with the system error in LastError().
  // Raises EIdClosedSocket "Disconnected." when no socket is open.
  virtual int Recv(void* buffer, int size) = 0;
  // Sends up to size bytes: the count sent, or kSocketErrorMarker.
  // Raises EIdClosedSocket "Disconnected." when no socket is open.
  virtual int Send(const void* buffer, int size) = 0;
  // Closes the socket; nothing happens when none is open. Never throws.
  virtual void Close() noexcept = 0;

  // The system error (errno) of the last failed Recv or Send.
  int LastError() const { return lastError_; }

protected:
  // Runs once a connect has succeeded (a TLS handler does its handshake here).
  virtual void AfterConnect() {}
  // Whether bytes are already held inside the handler (a TLS record, say).
  virtual bool HasBufferedData() const { return false; }
  // One wait of at most ms milliseconds (kWaitForever: no limit) for data or
  // the peer's close.
  virtual bool WaitReadable(int ms) = 0;
  void SetLastError(int error) { lastError_ = error; }

private:
  bool SlicedReadable(int ms, int slice);
  int lastError_ = 0;
};

// Raises EIdSocketError for a system error: "Socket Error # %d\r\n%s" with the
// error number and its text.
[[noreturn]] void RaiseSocketError(int error);
// The message of a socket error, as EIdSocketError carries it.
std::string SocketErrorMessage(int error);

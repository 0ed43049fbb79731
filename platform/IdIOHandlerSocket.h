#pragma once
// The plain TCP socket handler (POSIX sockets, IPv4 and IPv6).
//
// Host names: "LOCALHOST" in any letter case means 127.0.0.1, a numeric IPv4
// or IPv6 address is used as it is, anything else is looked up with
// getaddrinfo (reporting hsResolving first); each address found is tried in
// turn. hsConnecting reports the peer's numeric address. Writes never raise
// SIGPIPE: a closed peer shows as an error result (EPIPE) instead.
//
// Socket errors carry errno; the message is "Socket Error # <errno>\r\n<text>".
// A failed name lookup carries the negative getaddrinfo code and its text.
#include <netdb.h>

#include <memory>
#include <string>

#include "platform/IdIOHandler.h"

// Whether host is a numeric IPv4 or IPv6 address (used as it is, never
// looked up; a TLS peer with one is checked by address, not by name).
bool IsIPAddress(const std::string& host);

class TIdIOHandlerSocket : public TIdIOHandler {
public:
  // A timed connect waits in slices of this many milliseconds (or of the
  // anti-freeze's IdleTimeOut when that is in use and shorter).
  static constexpr int kConnectSliceMs = 125;

  TIdIOHandlerSocket() = default;
  ~TIdIOHandlerSocket() override;

  void Open() override;
  void ConnectTo(const TIdConnectTarget& target, int timeoutMs) override;
  bool Connected() const override { return fd_ >= 0; }
  int Recv(void* buffer, int size) override;
  int Send(const void* buffer, int size) override;
  void Close() noexcept override;

  // The socket's descriptor, -1 when closed (for handlers built on top).
  int Handle() const { return fd_; }

protected:
  bool WaitReadable(int ms) override;

private:
  struct AddrInfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
  };
  using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

  AddrList Resolve(const std::string& host, int port);
  void ConnectOne(const addrinfo& address, const TIdConnectTarget& target, int timeoutMs);
  void BindLocal(int family, const TIdConnectTarget& target);
  void TimedConnect(const sockaddr* address, socklen_t length, int timeoutMs);
  int WaitConnected(int timeoutMs);
  void CheckOpen() const;

  int fd_ = -1;
};

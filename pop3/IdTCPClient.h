#pragma once
// The client side of the command connection: where to connect, and the
// connect step.
#include <functional>
#include <string>

#include "pop3/IdTCPConnection.h"

class TIdTCPClient : public TIdTCPConnection {
public:
  // OpenConnection's connect waits: the default (as the system does, or
  // kAntiFreezeConnectTimeout while the anti-freeze is in use), and no limit.
  static constexpr int kDefaultConnectTimeout = -1;
  static constexpr int kNoConnectTimeout = -2;
  static constexpr int kAntiFreezeConnectTimeout = 120000;

  std::string Host;
  int Port = 0;
  // Local address and port to bind before connecting; empty / 0: any.
  std::string BoundIP;
  int BoundPort = 0;
  std::function<void(TIdTCPClient& sender)> OnConnected;

  // Connects to Host:Port. timeout -1 or 0: the default wait (above); -2: a
  // timed connect without limit; otherwise a timed connect of that many ms.
  // Reports hsResolving (for a host name), hsConnecting, hsConnected; fires
  // OnConnected. Creates a TIdIOHandlerSocket when no handler is assigned.
  // Raises EIdAlreadyConnected "Already connected." on an open connection
  // (which stays as it was); EIdSocketError, EIdConnectException,
  // EIdConnectTimeout "Connect timed out." when the connect fails, after
  // dropping the socket.
  virtual void OpenConnection(int timeout = kDefaultConnectTimeout);

protected:
  virtual void DoOnConnected();

private:
  static int HandlerConnectTimeout(int timeout);
};

/*
 * OpenConnection creates a socket handler when none is set, opens it, clears buffered input,
 * connects with a wait chosen by HandlerConnectTimeout, then reports and fires OnConnected; any
 * failure drops the socket before rethrowing.
 */
#include "pop3/IdTCPClient.h"

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "platform/IdAntiFreeze.h"
#include "platform/IdIOHandlerSocket.h"

int TIdTCPClient::HandlerConnectTimeout(int timeout) {
  if (timeout == kNoConnectTimeout) return TIdIOHandler::kWaitForever;
  if (timeout > 0) return timeout;
  // For 0 or -1: 120000 ms while the anti-freeze runs, otherwise the plain connect.
  return TIdAntiFreeze::InUse() ? kAntiFreezeConnectTimeout : TIdIOHandler::kPlainConnect;
}

void TIdTCPClient::OpenConnection(int timeout) {
  if (!IOHandler()) {
    AdoptIOHandler(std::make_unique<TIdIOHandlerSocket>(), true);
  } else if (IOHandler()->Connected()) {
    throw EIdAlreadyConnected(RSIdText::AlreadyConnected);
  }
  try {
    IOHandler()->Open();
    // Clearing also resets the peer-closed mark left by an earlier session.
    ClearInput();
    const TIdConnectTarget target{Host, Port, BoundIP, BoundPort};
    WithIOHandler([&](TIdIOHandler& handler) { handler.ConnectTo(target, HandlerConnectTimeout(timeout)); });
    DoStatus(hsConnected, Host);
    DoOnConnected();
  } catch (...) {
    DropSocket();
    throw;
  }
}

void TIdTCPClient::DoOnConnected() {
  if (OnConnected) OnConnected(*this);
}

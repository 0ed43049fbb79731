/*
 * Gives a client an in-memory handler fed with input, opens it, and returns that handler.
 */
#include "MemoryHandler.h"

#include <memory>

TIdIOHandlerStream& OpenOverMemory(TIdTCPClient& client, std::string input, std::vector<int> recvSizes) {
  auto handler = std::make_unique<TIdIOHandlerStream>(std::move(input));
  handler->RecvSizes = std::move(recvSizes);
  // Taken before ownership moves into the client.
  TIdIOHandlerStream& peer = *handler;
  client.SetIOHandler(std::move(handler));
  client.OpenConnection();
  return peer;
}

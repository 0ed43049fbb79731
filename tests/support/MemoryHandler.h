#pragma once
// Opens a client over an in-memory socket handler: what the client reads is
// input, what it writes is collected in the handler's Written().
//
//   TIdTCPClient client;
//   TIdIOHandlerStream& peer = OpenOverMemory(client, "+OK\r\n");
//   client.WriteLine("STAT");
//   EXPECT_EQ("STAT\r\n", peer.Written());
#include <string>
#include <vector>

#include "platform/IdIOHandlerStream.h"
#include "pop3/IdTCPClient.h"

// Assigns a TIdIOHandlerStream over input (received in pieces of recvSizes,
// see TIdIOHandlerStream::RecvSizes) and opens the connection.
TIdIOHandlerStream& OpenOverMemory(TIdTCPClient& client, std::string input, std::vector<int> recvSizes = {});

// The TCP socket handler on 127.0.0.1.
#include "platform/IdIOHandlerSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "headers/IdException.h"
#include "support/Loopback.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

// Fills only host and port; the last two fields stay empty and zero in every connect here.
TIdConnectTarget To(const char* host, int port) { return TIdConnectTarget{host, port, "", 0}; }

TEST(IdIOHandlerSocket, ConnectsSendsAndReceives) {
  ScriptedPop3Server server({Say("+OK hi\r\n"), Expect("PING"), Say("+OK pong\r\n")});
  TIdIOHandlerSocket socket;
  std::vector<std::string> statuses;
  socket.OnStatus = [&](TIdComponent&, TIdStatus, const std::string& text) { statuses.push_back(text); };
  socket.UseNagle = false;
  socket.Open();
  // The mixed-case "LocalHost" produces no resolving status, only the connect to 127.0.0.1.
  socket.ConnectTo(To("LocalHost", server.Port()), TIdIOHandler::kPlainConnect);
  EXPECT_TRUE(socket.Connected());
  EXPECT_EQ((std::vector<std::string>{"Connecting to 127.0.0.1."}), statuses) << "LOCALHOST needs no lookup";
  ASSERT_EQ(6, socket.Send("PING\r\n", 6));
  std::string got;
  char buffer[64];
  // 18 bytes is both replies together (8 + 10). Recv may hand back any part of them, so the loop
  // reads until all have come.
  while (got.size() < 18 && socket.Readable(TIdIOHandler::kWaitForever)) {
    const int n = socket.Recv(buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ("+OK hi\r\n+OK pong\r\n", got);
  socket.Close();
  EXPECT_FALSE(socket.Connected());
  // Finish returns an empty string here, after the server saw PING as its script expects.
  EXPECT_EQ("", server.Finish());
}

TEST(IdIOHandlerSocket, ARefusedConnect) {
  const int port = ClosedLoopbackPort();
  // The expected message is "Socket Error # ", the errno number, CRLF, then the system's text for
  // that errno.
  const std::string refused = std::string("Socket Error # ") + std::to_string(ECONNREFUSED) + "\r\n" + std::strerror(ECONNREFUSED);
  TIdIOHandlerSocket socket;
  try {
    socket.ConnectTo(To("127.0.0.1", port), TIdIOHandler::kPlainConnect);
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(ECONNREFUSED, e.LastError());
    EXPECT_EQ(refused, e.what());
  }
  try {
    // A timed connect fails with an EIdConnectException that carries the same text as the plain
    // connect's socket error.
    socket.ConnectTo(To("127.0.0.1", port), 2000);
    FAIL() << "no exception";
  } catch (const EIdConnectException& e) {
    EXPECT_EQ(refused, e.what()) << "a timed connect carries the socket error's message";
  }
  EXPECT_FALSE(socket.Connected());
}

TEST(IdIOHandlerSocket, ATimedConnectToASilentAddressTimesOut) {
  UnansweredListener silent;
  TIdIOHandlerSocket socket;
  try {
    // No reply comes within the 300 ms limit, so the connect raises a timeout and the socket is
    // left unconnected.
    socket.ConnectTo(To("127.0.0.1", silent.Port()), 300);
    FAIL() << "no exception";
  } catch (const EIdConnectTimeout& e) {
    EXPECT_STREQ("Connect timed out.", e.what());
  }
  EXPECT_FALSE(socket.Connected()) << "the socket is closed";
}

TEST(IdIOHandlerSocket, AHostNameIsResolvedFirstAndAnUnknownOneIsASocketError) {
  TIdIOHandlerSocket socket;
  std::vector<std::string> statuses;
  socket.OnStatus = [&](TIdComponent&, TIdStatus, const std::string& text) { statuses.push_back(text); };
  try {
    // The .invalid name cannot resolve, so the failure comes during lookup. Only the resolving
    // status is reported, never a connecting one.
    socket.ConnectTo(To("no-such-host.invalid", 110), TIdIOHandler::kPlainConnect);
    FAIL() << "no exception";
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(0, std::string(e.what()).rfind("Socket Error # ", 0)) << e.what();
  }
  EXPECT_EQ((std::vector<std::string>{"Resolving hostname no-such-host.invalid."}), statuses);
}

TEST(IdIOHandlerSocket, AClosedSocketRaises) {
  TIdIOHandlerSocket socket;
  char byte = 0;
  try {
    // A socket that was never connected raises on Recv and Send. Readable raises a different
    // exception, a graceful close.
    socket.Recv(&byte, 1);
    FAIL() << "no exception";
  } catch (const EIdClosedSocket& e) {
    EXPECT_STREQ("Disconnected.", e.what());
  }
  EXPECT_THROW(socket.Send(&byte, 1), EIdClosedSocket);
  try {
    socket.Readable(0);
    FAIL() << "no exception";
  } catch (const EIdConnClosedGracefully& e) {
    EXPECT_STREQ("Connection Closed Gracefully.", e.what());
  }
}

TEST(IdIOHandlerSocket, AResetPeerIsAnErrorResultNeverASignal) {
  ScriptedPop3Server server({Reset()});
  TIdIOHandlerSocket socket;
  socket.ConnectTo(To("127.0.0.1", server.Port()), TIdIOHandler::kPlainConnect);
  // Finish returns only once the server has reset, so the reads below surely see the reset.
  EXPECT_EQ("", server.Finish());  // the server has reset the connection
  char buffer[16];
  ASSERT_TRUE(socket.Readable(5000));
  // After the reset, Recv and Send return kSocketErrorMarker and set LastError rather than
  // throwing. Send gives EPIPE without raising SIGPIPE, which would otherwise end the test
  // process.
  EXPECT_EQ(TIdIOHandler::kSocketErrorMarker, socket.Recv(buffer, sizeof buffer));
  EXPECT_EQ(ECONNRESET, socket.LastError());
  EXPECT_EQ(TIdIOHandler::kSocketErrorMarker, socket.Send("x", 1)) << "no SIGPIPE";
  EXPECT_EQ(EPIPE, socket.LastError());
}

}  // namespace

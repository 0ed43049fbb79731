// The TLS socket handler against a TLS front on 127.0.0.1.
#include "platform/IdSSLIOHandlerSocket.h"

#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "support/ScriptedPop3Server.h"
#include "support/TestCertificates.h"
#include "support/TlsFront.h"

namespace {

using namespace pop3script;

// Reads until want bytes have come, or the peer closed.
std::string ReceiveUpTo(TIdSSLIOHandlerSocket& socket, std::size_t want, int chunk) {
  // Each Recv takes at most chunk bytes, so a call can return more than want. It stops early when
  // a wait of kWaitMs finds nothing, or when Recv returns 0 (close) or less (error).
  std::string got;
  std::vector<char> buffer(static_cast<std::size_t>(chunk));
  while (got.size() < want && socket.Readable(TlsFront::kWaitMs)) {
    const int n = socket.Recv(buffer.data(), chunk);
    if (n <= 0) break;
    got.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return got;
}

// The fixture sets the shared CA file before Open and connects by the name localhost; each front
// here is given SharedTestPKI().Localhost.
class SSLSocket : public ::testing::Test {
protected:
  void Connect(const TlsFront& front) {
    socket.CAFile = SharedTestPKI().CAFile;
    socket.Open();
    socket.ConnectTo(TIdConnectTarget{"localhost", front.Port(), "", 0}, TIdIOHandler::kPlainConnect);
  }
  TIdSSLIOHandlerSocket socket;
};

// Bytes OpenSSL has decrypted but not yet handed out count as readable, even
// when the socket itself has nothing more; a wait with nothing coming ends
// false; the peer's close reads as 0.
TEST_F(SSLSocket, ReadableCountsDecryptedBytesAndRecvSeesTheClose) {
  // The greeting is 1006 bytes: "+OK ", 1000 g's and CRLF. Taking only 10 leaves 996 bytes already
  // decrypted.
  const std::string greeting = "+OK " + std::string(1000, 'g') + "\r\n";
  ScriptedPop3Server upstream({Say(greeting), Expect("PING"), Say("+OK pong\r\n")});
  TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
  Connect(front);
  ASSERT_TRUE(socket.TLSActive());
  // A chunk of 10 makes the first Recv take exactly the 10 wanted bytes.
  std::string got = ReceiveUpTo(socket, 10, 10);
  ASSERT_EQ(greeting.substr(0, 10), got);
  EXPECT_TRUE(socket.Readable(0)) << "the rest of the record is held inside OpenSSL";
  got += ReceiveUpTo(socket, greeting.size() - 10, 64);
  EXPECT_EQ(greeting, got);
  // With the whole greeting read and PING not yet sent, a 20 ms wait must find nothing.
  EXPECT_FALSE(socket.Readable(20)) << "the server waits for PING";
  ASSERT_EQ(6, socket.Send("PING\r\n", 6));
  EXPECT_EQ("+OK pong\r\n", ReceiveUpTo(socket, 10, 4096));
  ASSERT_TRUE(socket.Readable(TlsFront::kWaitMs)) << "the close is readable";
  char byte;
  // The peer's close shows as readable, and then as a Recv result of 0 rather than an exception.
  EXPECT_EQ(0, socket.Recv(&byte, 1));
  socket.Close();
  EXPECT_FALSE(socket.Connected());
  EXPECT_EQ("", upstream.Finish());
}

// With ImplicitTLS false the socket is plain until StartTLS.
TEST_F(SSLSocket, StartTLSOnAConnectedSocket) {
  // In Stls mode the front itself sends the plain greeting and answers STLS, so only NOOP reaches
  // the upstream script.
  ScriptedPop3Server upstream({Expect("NOOP"), Say("+OK\r\n")});
  TlsFront front(upstream.Port(), TlsFront::Mode::Stls, SharedTestPKI().Localhost);
  socket.ImplicitTLS = false;
  Connect(front);
  EXPECT_FALSE(socket.TLSActive());
  // 17 is the length of "+OK front ready\r\n". One-byte chunks keep the plain reads from taking
  // any bytes beyond the reply.
  EXPECT_EQ("+OK front ready\r\n", ReceiveUpTo(socket, 17, 1));
  ASSERT_EQ(6, socket.Send("STLS\r\n", 6));
  // 15 is the length of "+OK Begin TLS\r\n". The handshake starts right after it, so StartTLS must
  // find those bytes unread.
  EXPECT_EQ("+OK Begin TLS\r\n", ReceiveUpTo(socket, 15, 1)) << "byte by byte: nothing read beyond the reply";
  socket.StartTLS();
  EXPECT_TRUE(socket.TLSActive());
  ASSERT_EQ(6, socket.Send("NOOP\r\n", 6));
  EXPECT_EQ("+OK\r\n", ReceiveUpTo(socket, 5, 4096));
  socket.Close();
  // Once the socket is closed, StartTLS raises instead of attempting a handshake.
  EXPECT_THROW(socket.StartTLS(), EIdClosedSocket);
  EXPECT_EQ("", upstream.Finish());
}

TEST_F(SSLSocket, AMissingCAFileFailsBeforeTheHandshake) {
  // The empty script only gives the front an upstream port; no client traffic is meant to reach
  // it.
  ScriptedPop3Server unused(Pop3Script{});
  TlsFront front(unused.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
  socket.Open();
  // CAFile is set after Open and still takes effect at ConnectTo.
  socket.CAFile = "/nonexistent/ca.pem";
  try {
    socket.ConnectTo(TIdConnectTarget{"localhost", front.Port(), "", 0}, TIdIOHandler::kPlainConnect);
    FAIL() << "no exception";
  } catch (const EIdTLSError& e) {
    // The message must begin with the quoted path; find returning 0 allows more text after it.
    EXPECT_EQ(0u, std::string(e.what()).find("Cannot load CA file \"/nonexistent/ca.pem\"")) << e.what();
  }
  EXPECT_FALSE(socket.Connected());
  // The front serves one client that sent nothing. The TCP connect took place, but the CA load
  // failed before any TLS bytes went out.
  ASSERT_TRUE(front.AwaitServed(1));
  EXPECT_EQ(1, front.SilentClients()) << "no ClientHello went out";
}

}  // namespace

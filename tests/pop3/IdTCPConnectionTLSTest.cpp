// The command connection over the TLS socket handler keeps its line reading,
// time-outs and close handling.
#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "platform/IdSSLIOHandlerSocket.h"
#include "pop3/IdTCPClient.h"
#include "support/ScriptedPop3Server.h"
#include "support/TestCertificates.h"
#include "support/TlsFront.h"

namespace {

using namespace pop3script;

// The peer's close reads the same with and without its close_notify.
TEST(IdTCPConnectionOverTLS, LinesTimeOutAndClose) {
  for (bool closeNotify : {true, false}) {
    SCOPED_TRACE(closeNotify ? "close_notify" : "TCP close only");
    ScriptedPop3Server upstream(
        {SayInPieces({"+OK one\r\n+OK t", "wo\r\n"}), Expect("NEXT"), Say("+OK three\r\n"), Say("+OK unterminated")});
    // The front sits between the client and the scripted upstream and speaks TLS from the first
    // byte, given in Implicit mode with the shared test PKI.
    TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
    front.CloseNotify = closeNotify;
    TIdTCPClient client;
    auto handler = std::make_unique<TIdSSLIOHandlerSocket>();
    handler->CAFile = SharedTestPKI().CAFile;
    client.SetIOHandler(std::move(handler));
    client.Host = "localhost";
    client.Port = front.Port();
    client.ReadTimeout = 100;
    client.OpenConnection();
    EXPECT_EQ("+OK one", client.ReadLine());
    EXPECT_EQ("+OK two", client.ReadLine());
    // The 100 ms limit runs out because the script waits for NEXT. A timeout over TLS still leaves
    // the connection open.
    EXPECT_THROW(client.ReadLine(), EIdReadTimeout) << "the server waits for NEXT";
    EXPECT_TRUE(client.IsConnected());
    client.WriteLine("NEXT");
    // This is raised to the front's own wait, so the slower relay of the last lines cannot time
    // out.
    client.ReadTimeout = TlsFront::kWaitMs;
    EXPECT_EQ("+OK three", client.ReadLine());
    // "+OK unterminated" followed by the close gives one empty read. After that, reads and writes
    // raise EIdConnClosedGracefully, and CloseConnection on the dropped connection does not throw.
    EXPECT_EQ("", client.ReadLine()) << "the close meets an unterminated line";
    EXPECT_THROW(client.ReadLine(), EIdConnClosedGracefully);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_THROW(client.WriteLine("QUIT"), EIdConnClosedGracefully);
    client.CloseConnection();
    EXPECT_EQ("", upstream.Finish());
  }
}

}  // namespace

// Connecting and waiting over real loopback sockets.
#include "pop3/IdTCPClient.h"

#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "platform/IdAntiFreeze.h"
#include "support/Loopback.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

// Over a real loopback server, opening reports "Connecting to" the host and then "Connected.", and
// the connected callback fires once. Closing adds two more statuses and leaves no IO handler,
// unlike a handler assigned by the caller, which closing keeps.
TEST(IdTCPClient, OpenReportsAndCloseFreesTheCreatedSocket) {
  ScriptedPop3Server server({Say("+OK hi\r\n")});
  TIdTCPClient client;
  client.Host = "127.0.0.1";
  client.Port = server.Port();
  std::vector<std::string> statuses;
  client.OnStatus = [&](TIdComponent&, TIdStatus, const std::string& text) { statuses.push_back(text); };
  int connected = 0;
  client.OnConnected = [&](TIdTCPClient&) { ++connected; };
  client.OpenConnection();
  EXPECT_EQ("+OK hi", client.ReadLine());
  client.CloseConnection();
  EXPECT_EQ(nullptr, client.IOHandler());
  EXPECT_EQ(1, connected);
  EXPECT_EQ((std::vector<std::string>{"Connecting to 127.0.0.1.", "Connected.", "Disconnecting.", "Disconnected."}),
            statuses);
  EXPECT_EQ("", server.Finish());
}

TEST(IdTCPClient, AFailedConnectDropsTheSocketAndLeavesTheClientUsable) {
  struct Case {
    const char* name;
    int timeout;
  };
  // A timeout of -1 takes the plain connect, whose refusal surfaces as EIdSocketError. Any other
  // value, -2 included, takes the timed path and raises EIdConnectException. The same client then
  // reaches a live server, so the failed attempt left nothing in the way.
  for (const Case c : {Case{"plain", -1}, Case{"timed", 2000}, Case{"timed-no-limit", -2}}) {
    SCOPED_TRACE(c.name);
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = ClosedLoopbackPort();
    if (c.timeout == -1) {
      EXPECT_THROW(client.OpenConnection(c.timeout), EIdSocketError);
    } else {
      EXPECT_THROW(client.OpenConnection(c.timeout), EIdConnectException);
    }
    EXPECT_FALSE(client.IsConnected());
    ScriptedPop3Server server({Say("+OK\r\n")});
    client.Port = server.Port();
    client.OpenConnection(c.timeout);
    EXPECT_EQ("+OK", client.ReadLine());
  }
}

TEST(IdTCPClient, AConnectToASilentAddressTimesOut) {
  UnansweredListener silent;
  TIdTCPClient client;
  client.Host = "127.0.0.1";
  client.Port = silent.Port();
  try {
    // The listener never answers, so the 200 ms timed connect ends in EIdConnectTimeout with its
    // fixed message.
    client.OpenConnection(200);
    FAIL() << "no exception";
  } catch (const EIdConnectTimeout& e) {
    EXPECT_STREQ("Connect timed out.", e.what());
  }
  EXPECT_FALSE(client.IsConnected());
}

TEST(IdTCPClient, AReadTimeoutKeepsTheConnection) {
  ScriptedPop3Server server({Say("part"), Pause(300), Say("ial\r\n")});
  TIdTCPClient client;
  client.Host = "127.0.0.1";
  client.Port = server.Port();
  // The 50 ms limit runs out inside the server's 300 ms pause after "part". The timeout neither
  // drops the connection nor loses the buffered "part". With 0, the next read waits until "ial"
  // arrives and joins them.
  client.ReadTimeout = 50;
  client.OpenConnection();
  EXPECT_THROW(client.ReadLine(), EIdReadTimeout);
  client.ReadTimeout = 0;
  EXPECT_EQ("partial", client.ReadLine());
  client.CloseConnection();
  EXPECT_EQ("", server.Finish());
}

// The anti-freeze step may run code that closes the connection while the
// connection waits inside its own socket handler.
TEST(IdTCPClient, ClosingFromTheAntiFreezeStepWhileWaitingIsSafe) {
  ScriptedPop3Server server({Pause(2000)});
  TIdTCPClient client;
  client.Host = "127.0.0.1";
  client.Port = server.Port();
  client.OpenConnection();
  TIdAntiFreeze af;
  // With the server silent for 2000 ms, the step comes due after 10 ms idle and closes the
  // connection from inside the read's own wait. The read then ends in an EIdException, and the
  // client is left with no handler and not connected.
  af.IdleTimeOut = 10;
  af.OnProcessMessages = [&](bool) { client.CloseConnection(); };
  EXPECT_THROW(client.ReadLine(), EIdException);
  EXPECT_EQ(nullptr, client.IOHandler());
  EXPECT_FALSE(client.IsConnected());
}

}  // namespace

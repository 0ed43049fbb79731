// A RETR reply cut at every byte the server sends: a multipart message with
// a text part and a Base64 attachment, the connection closed after 0, 1, 2,
// ... bytes of the reply. Every cut must end the fetch with a connection
// failure (never a wrong success, a crash or a leak), and the same client
// must fetch the whole message right after.
#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "pop3/IdPOP3.h"
#include "support/MessageFixtures.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"
#include "support/TestData.h"

namespace {

using namespace pop3script;

const std::string& FullReply() {
  static const std::string reply = "+OK message follows\r\n" + Pop3Lines(ReadTestData("messages/mixed.eml"));
  return reply;
}

// Log in, RETR 1 whole, then RETR 1 again with the reply cut after `cut`
// bytes (whole, with no cut, when cut is npos).
Pop3Script Session(std::size_t cut) {
  Pop3Script script = AfterLogin({Expect("RETR 1"), Say(FullReply())});
  if (cut == std::string::npos) {
    script.insert(script.end(), {Expect("QUIT"), Say("+OK bye\r\n")});
    return script;
  }
  script.push_back(Expect("RETR 1"));
  if (cut > 0) script.push_back(Say(FullReply().substr(0, cut)));
  script.push_back(Hangup());
  return script;
}

void ExpectWholeMessage(TIdPOP3& pop3) {
  TIdMessage message;
  ASSERT_TRUE(pop3.FetchMessage(1, message));
  EXPECT_EQ("Mixed", message.Subject);
  ASSERT_EQ(2, message.Parts.Count());
  const auto* attachment = message.Parts.ItemAs<TIdAttachment>(1);
  ASSERT_NE(nullptr, attachment);
  EXPECT_EQ(ReadTestData("messages/mixed-data.bin"), AttachmentBytes(*attachment));
}

TEST(Pop3RetrCut, EveryCutFailsCleanlyAndTheNextFetchWorks) {
  ScopedTempDir temp;
  ScriptedPop3Server server;
  TIdPOP3 pop3;
  AimAt(pop3, server);
  pop3.ReadTimeout = 5000;  // a client waiting for nothing fails the test instead of hanging it

  for (std::size_t cut = 0; cut < FullReply().size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    server.AddSession(Session(cut));
    pop3.OpenSession();
    ExpectWholeMessage(pop3);  // the fetch after the previous cut
    TIdMessage message;
    try {
      pop3.FetchMessage(1, message);
      ADD_FAILURE() << "a cut reply was taken as a whole message";
    } catch (const EIdConnClosedGracefully&) {
    } catch (const EIdSocketError&) {
    }
    EXPECT_FALSE(pop3.IsConnected());
    EXPECT_LE(message.Parts.Count(), 2);
    pop3.CloseSession();
    if (HasFatalFailure()) break;
  }
  server.AddSession(Session(std::string::npos));
  pop3.OpenSession();
  ExpectWholeMessage(pop3);
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

}  // namespace

// POP3 sessions against the private Dovecot (started by the ctest fixture).
#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "pop3/IdPOP3.h"
#include "pop3/IdPOP3Listing.h"
#include "support/DovecotEnv.h"

namespace {

class DovecotSession : public ::testing::Test {
protected:
  // Load fills env from the fixture's environment. On failure, the reason it gives is printed and
  // the test stops.
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(DovecotEnv::Load(env, why)) << why;
    pop3.Host = env.Host;
    pop3.Port = env.Port;
    pop3.ReadTimeout = 10000;  // a stuck server fails the test instead of hanging it
  }
  // This only sets fields. Nothing is sent until OpenSession.
  void LogInAs(const std::string& user, const std::string& password, bool apop) {
    pop3.Username = user;
    pop3.Password = password;
    pop3.APOP = apop;
  }
  DovecotEnv env;
  TIdPOP3 pop3;
};

TEST_F(DovecotSession, UserPassLoginCountsAndSizesTheMailbox) {
  const std::vector<std::string> messages = DovecotMailboxMessages(env);
  ASSERT_FALSE(messages.empty());
  LogInAs(env.MailboxUser, env.MailboxPassword, false);
  pop3.OpenSession(5000);
  // The environment's message count must agree with the message texts read for the mailbox.
  EXPECT_EQ(static_cast<int>(messages.size()), env.MailboxMessages);
  EXPECT_EQ(static_cast<int>(messages.size()), pop3.CountMessages());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i + 1));
    // POP3 message numbers start at 1, so entry i is message i + 1. Each LIST size must equal the
    // byte length of its text.
    EXPECT_EQ(static_cast<int>(messages[i].size()), pop3.MessageSize(static_cast<int>(i + 1)));
  }
  pop3.CloseSession();
  // CloseSession also drops the connection.
  EXPECT_FALSE(pop3.IsConnected());
}

// Dovecot announces PIPELINING: the listing sends its commands ahead of the
// answers, and its rows are those of TOP n 0 and LIST n one at a time.
TEST_F(DovecotSession, PipelinedListingEqualsOneMessageAtATime) {
  LogInAs(env.SamplesUser, env.SamplesPassword, false);
  pop3.OpenSession(5000);
  EXPECT_TRUE(pop3.HasCapability("PIPELINING"));
  const int count = pop3.CountMessages();
  ASSERT_GT(count, 1);
  std::vector<std::string> oneAtATime;
  TIdMessage message;
  for (int number = 1; number <= count; ++number) {
    // The message is cleared before each fetch so that fields from the previous header cannot
    // carry over.
    message.ClearMessage();
    pop3.FetchHeader(number, message);
    // A row is written as the size, a newline, the raw header text and the subject, the same form
    // the listing rows are put into below.
    oneAtATime.push_back(std::to_string(pop3.MessageSize(number)) + "\n" + message.RawHeaders.Text() + message.Subject);
  }
  std::vector<std::string> listed;
  // Two window sizes are tried, and both must give the same rows as fetching one message at a
  // time.
  for (const std::size_t window : {TIdListingOptions::kMinWindowBytes, std::size_t{20}}) {
    SCOPED_TRACE(window);
    listed.clear();
    TIdListingOptions options;
    options.WindowBytes = window;
    ListMailbox(pop3, message, count, options, [&](const TIdListedMessage& row) {
      EXPECT_EQ("", row.Error);
      // Rows must come in order, numbered from 1, with no error text.
      EXPECT_EQ(static_cast<int>(listed.size()) + 1, row.Number);
      listed.push_back(std::to_string(row.Size) + "\n" + row.Header.RawHeaders.Text() + row.Header.Subject);
    });
    EXPECT_EQ(oneAtATime, listed);
  }
  // A plain command after the listing still gets the right count, so no pipelined reply was left
  // unread.
  EXPECT_EQ(count, pop3.CountMessages()) << "still in step";
  pop3.CloseSession();
}

TEST_F(DovecotSession, APOPLogin) {
  LogInAs(env.MailboxUser, env.MailboxPassword, true);
  pop3.OpenSession(5000);
  EXPECT_EQ(env.MailboxMessages, pop3.CountMessages());
  pop3.CloseSession();
}

TEST_F(DovecotSession, AnEmptyMailbox) {
  LogInAs(env.EmptyUser, env.EmptyPassword, false);
  pop3.OpenSession(5000);
  EXPECT_EQ(0, pop3.CountMessages());
  pop3.CloseSession();
}

TEST_F(DovecotSession, AWrongPasswordBringsTheServersTextAndClosesTheSession) {
  for (bool apop : {false, true}) {
    SCOPED_TRACE(apop ? "APOP" : "USER/PASS");
    const std::string wrong = "not-" + env.MailboxPassword;
    LogInAs(env.MailboxUser, wrong, apop);
    try {
      pop3.OpenSession(5000);
      FAIL() << "no exception";
    } catch (const EIdProtocolReplyError& e) {
      // The reply error code must be 2. The message must carry the server's "Authentication
      // failed" text but never the wrong password.
      EXPECT_EQ(2, e.ReplyErrorCode());
      const std::string message = e.what();
      EXPECT_NE(std::string::npos, message.find("Authentication failed")) << message;
      EXPECT_EQ(std::string::npos, message.find(wrong));
    }
    // For both mechanisms, a failed login leaves the object disconnected.
    EXPECT_FALSE(pop3.IsConnected());
  }
  // The object stays usable.
  LogInAs(env.MailboxUser, env.MailboxPassword, false);
  pop3.OpenSession(5000);
  pop3.CloseSession();
}

TEST_F(DovecotSession, ListOfAMissingMessageIsRefusedAndTheSessionGoesOn) {
  LogInAs(env.MailboxUser, env.MailboxPassword, false);
  pop3.OpenSession(5000);
  // LIST for one past the last message is refused with a reply error. The connection stays up and
  // a later STAT-style count still works.
  EXPECT_THROW(pop3.MessageSize(env.MailboxMessages + 1), EIdProtocolReplyError);
  EXPECT_TRUE(pop3.IsConnected());
  EXPECT_EQ(env.MailboxMessages, pop3.CountMessages());
  pop3.CloseSession();
}

}  // namespace

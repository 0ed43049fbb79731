// Against the private Dovecot: a user name or password carrying a second
// command (the classic $'x\r\nDELE 1') is refused before it is sent, and the
// mailbox keeps every message.
#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "pop3/IdPOP3.h"
#include "support/DovecotEnv.h"

namespace {

using namespace std::string_literals;

void Aim(TIdPOP3& pop3, const DovecotEnv& env, const std::string& user, const std::string& password) {
  pop3.Host = env.Host;
  pop3.Port = env.Port;
  pop3.ReadTimeout = 10000;  // a stuck server fails the test instead of hanging it
  pop3.Username = user;
  pop3.Password = password;
}

TEST(DovecotReadOnly, SmuggledCommandsDeleteNothing) {
  DovecotEnv env;
  std::string why;
  ASSERT_TRUE(DovecotEnv::Load(env, why)) << why;
  struct Case {
    const char* name;
    std::string user;
    std::string password;
  };
  const Case cases[] = {
      {"password CR LF", env.MailboxUser, env.MailboxPassword + "\r\nDELE 1"},
      {"password LF", env.MailboxUser, "x\nDELE 1"},
      {"password NUL", env.MailboxUser, env.MailboxPassword + "\0\r\nDELE 1"s},
      {"user CR LF", env.MailboxUser + "\r\nDELE 1", env.MailboxPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdPOP3 pop3;
    Aim(pop3, env, c.user, c.password);
    EXPECT_THROW(pop3.OpenSession(5000), EIdCommandRefused);
    EXPECT_FALSE(pop3.IsConnected());
  }
  TIdPOP3 pop3;
  Aim(pop3, env, env.MailboxUser, env.MailboxPassword);
  pop3.OpenSession(5000);
  EXPECT_EQ(env.MailboxMessages, pop3.CountMessages());
  EXPECT_THROW(pop3.SendCommand("DELE 1"), EIdCommandRefused);
  pop3.CloseSession();
}

}  // namespace

// Unique ids: RFC 1939's rule for an id, and the UIDL answer read with every
// id that cannot name one message left out.
#include "pop3/IdPOP3UIDL.h"

#include <gtest/gtest.h>

#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

// The cases sit on both edges of the rule. Lengths 1 and kMaxUniqueIdLength pass, while one
// character more fails, and so does the empty string. Printable punctuation passes, but a space, a
// tab, DEL and a byte above 0x7F each fail.
TEST(UniqueId, OneToSeventyPrintableCharacters) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"a", true},
      {std::string(kMaxUniqueIdLength, 'x'), true},
      {std::string(kMaxUniqueIdLength + 1, 'x'), false},
      {"", false},
      {"!~/..", true},
      {"with space", false},
      {"tab\there", false},
      {"del\x7f", false},
      {"8bit\xa4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.valid, IsUniqueId(c.text)) << c.text;
}

TEST(UniqueId, TheAnswerKeepsOnlyIdsThatNameOneMessage) {
  ScriptedPop3Server server(AfterLogin(
      {Expect("UIDL"), Say("+OK\r\n1 a\r\n2 dup\r\n3 dup\r\n4 b\r\n4 c\r\n5 " + std::string(71, 'x') +
                           "\r\nx d\r\n0 e\r\n7 beyond\r\n6   spaced  \r\n.\r\n"),
       Expect("UIDL 6"), Say("+OK 6 spaced\r\n"), Expect("UIDL 5"), Say("+OK 4 b\r\n"), Expect("UIDL 1"),
       Say("-ERR no\r\n"), Expect("UIDL"), Say("-ERR not here\r\n"), Expect("QUIT")}));
  TIdPOP3 pop3;
  OpenLoggedIn(pop3, server);
  pop3.WriteLine("UIDL");
  // With 6 messages, only 1 and 6 survive. The id shared by 2 and 3 drops both, and 4 carries two
  // ids. The id of 5 is 71 characters long. "x" is no number, and 0 and 7 lie outside 1..6. The
  // blanks around the id of 6 are trimmed.
  const std::optional<TIdUniqueIds> ids = ReadUIDLAnswer(pop3, 6);
  ASSERT_TRUE(ids);
  EXPECT_EQ((TIdUniqueIds{{1, "a"}, {6, "spaced"}}), *ids);
  EXPECT_EQ("spaced", UniqueIdOf(pop3, 6));
  EXPECT_EQ("", UniqueIdOf(pop3, 5));  // the answer names another message
  // A -ERR answer to a single UIDL gives an empty id, the same as a mismatched message number.
  EXPECT_EQ("", UniqueIdOf(pop3, 1));
  pop3.WriteLine("UIDL");
  // A -ERR answer to the listing gives no value at all, rather than an empty list.
  EXPECT_FALSE(ReadUIDLAnswer(pop3, 6));
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

}  // namespace

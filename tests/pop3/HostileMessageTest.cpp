// Messages built to hurt a reader: a RETR that never ends, 100 000 empty
// lines, parts nested 10 000 deep, an attachment name of 100 000 bytes. Each
// gives a correct result or a documented exception, in time and memory that
// grow with the input's size only, and the client fetches the next message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"
#include "message/IdTextSpill.h"
#include "pop3/IdPOP3.h"
#include "support/MessageFixtures.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

const std::string kPlainMessage = "Subject: next\r\n\r\nall is well\r\n";

// A session that sends reply for RETR 1, then serves RETR 2 with a plain
// message and QUIT.
Pop3Script RetrSession(const std::string& reply) {
  Pop3Script script = AfterLogin({Expect("RETR 1"), Say(reply), Expect("RETR 2"),
                                  Say("+OK\r\n" + Pop3Lines(kPlainMessage)), Expect("QUIT"), Say("+OK bye\r\n")});
  return script;
}

class HostileMessage : public ::testing::Test {
protected:
  void Open(ScriptedPop3Server& server) {
    OpenLoggedIn(pop3, server, 10000);
  }
  // The following message still arrives whole on the same connection.
  void ExpectNextFetchWorks() {
    TIdMessage next;
    ASSERT_TRUE(pop3.FetchMessage(2, next));
    EXPECT_EQ("next", next.Subject);
    ASSERT_EQ(1, next.Body.Count());
    EXPECT_EQ("all is well", next.Body[0]);
  }
  ScopedTempDir temp;
  TIdPOP3 pop3;
  TIdMessage message;
};

TEST_F(HostileMessage, RetrWithoutItsEndLineFailsAndKeepsWhatArrived) {
  const std::string attachment =
      "Subject: cut\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\npreamble\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "QUJD\r\nREVG\r\n";
  struct Case {
    const char* name;
    std::string message;  // sent without the final "." line, then the server closes
    int bodyLines;
    int parts;
  };
  const Case cases[] = {
      {"plain body", "Subject: cut\r\n\r\nline 1\r\nline 2\r\n", 2, 0},
      {"inside an attachment", attachment, 1, 1},
      {"inside a part header", "Subject: cut\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nX-A: 1\r\n", 0, 0},
      {"inside the header", "Subject: cut\r\nX-Long: 1\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reply = "+OK\r\n" + Pop3Lines(c.message);
    reply.resize(reply.size() - 3);  // no ".\r\n"
    Pop3Script script = AfterLogin({Expect("RETR 1"), Say(reply), Hangup()});
    ScriptedPop3Server server(script);
    server.AddSession(RetrSession("+OK\r\n" + Pop3Lines(kPlainMessage)));
    Open(server);
    message.ClearMessage();
    EXPECT_THROW(pop3.FetchMessage(1, message), EIdConnClosedGracefully);
    EXPECT_EQ("cut", message.RawHeaders.HeaderValue("Subject"));
    EXPECT_EQ(c.bodyLines, message.Body.Count());
    EXPECT_EQ(c.parts, message.Parts.Count());
    EXPECT_FALSE(pop3.IsConnected());

    pop3.CloseSession();
    Open(server);
    TIdMessage again;
    ASSERT_TRUE(pop3.FetchMessage(1, again));
    ExpectNextFetchWorks();
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

TEST_F(HostileMessage, HundredThousandEmptyLines) {
  constexpr int kEmpty = 100000;
  std::string blanks;
  for (int i = 0; i < kEmpty; ++i) blanks += "\r\n";
  struct Case {
    const char* name;
    std::string message;
    int bodyLines;
    std::string attachment;  // expected bytes of the one attachment, when there is one
    int textLines;           // expected lines of the one text part, when there is one
  };
  const Case cases[] = {
      // So many lines move from the body into a text part held in a file.
      {"plain body", "Subject: blanks\r\n\r\n" + blanks + "end\r\n", 0, "", kEmpty + 1},
      {"inside a Base64 attachment",
       "Subject: blanks\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
       "Content-Type: application/octet-stream\r\nContent-Disposition: attachment\r\n"
       "Content-Transfer-Encoding: base64\r\n\r\nQUJD\r\n" + blanks + "REVG\r\n--b--\r\n",
       0, "ABCDEF", -1},
      {"inside a quoted-printable text part",
       "Subject: blanks\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
       "Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\nfirst\r\n" + blanks +
           "last\r\n--b--\r\n",
       0, "", kEmpty + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server server(RetrSession("+OK\r\n" + Pop3Lines(c.message)));
    Open(server);
    message.ClearMessage();
    ASSERT_TRUE(pop3.FetchMessage(1, message));
    EXPECT_EQ(c.bodyLines, message.Body.Count());
    if (!c.attachment.empty()) {
      ASSERT_EQ(1, message.Parts.Count());
      const auto* part = message.Parts.ItemAs<TIdAttachment>(0);
      ASSERT_NE(nullptr, part);
      EXPECT_EQ(c.attachment, AttachmentBytes(*part));
    }
    if (c.textLines >= 0) {
      ASSERT_EQ(1, message.Parts.Count());
      const auto* part = message.Parts.ItemAs<TIdText>(0);
      ASSERT_NE(nullptr, part);
      int lines = part->TextLines.Count();
      if (!part->SavedFilePath.empty())
        ReadTextFileLines(part->SavedFilePath,
                          [&](std::string_view run) { lines += static_cast<int>(std::count(run.begin(), run.end(), '\n')); });
      EXPECT_EQ(c.textLines, lines);
    }
    ExpectNextFetchWorks();
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

// Every part's header opens a further multipart, 10 000 deep; the innermost
// is text. Each level down to kMaxPartDepth is a preamble (a text part) and
// one boundary on the stack; the part that would open one level more is a
// single text part holding all the levels inside it, and the message says it
// reached a limit. The outer closing lines come at the message level, so
// they are body lines.
TEST_F(HostileMessage, PartsNestedTenThousandDeep) {
  constexpr int kDepth = 10000;
  std::string message_text = "Subject: deep\r\nContent-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
  for (int level = 0; level + 1 < kDepth; ++level) {
    message_text += "--b" + std::to_string(level) + "\r\nContent-Type: multipart/mixed; boundary=\"b" +
                    std::to_string(level + 1) + "\"\r\n\r\n";
  }
  message_text += "--b" + std::to_string(kDepth - 1) + "\r\nContent-Type: text/plain\r\n\r\ninnermost\r\n";
  for (int level = kDepth - 1; level >= 0; --level) message_text += "--b" + std::to_string(level) + "--\r\n";

  ScriptedPop3Server server(RetrSession("+OK\r\n" + Pop3Lines(message_text)));
  Open(server);
  ASSERT_TRUE(pop3.FetchMessage(1, message));
  EXPECT_TRUE(message.LimitReached);
  ASSERT_EQ(kMaxPartDepth, message.Parts.Count());
  const auto* deepest = message.Parts.ItemAs<TIdText>(kMaxPartDepth - 1);
  ASSERT_NE(nullptr, deepest);
  std::string text;
  for (const std::string& line : deepest->TextLines) text += line + "\n";
  if (!deepest->SavedFilePath.empty()) ReadTextFileLines(deepest->SavedFilePath, [&](std::string_view run) { text += run; });
  EXPECT_EQ(0u, text.find("--b" + std::to_string(kMaxPartDepth) + "\n")) << "the inner levels are its content";
  EXPECT_NE(std::string::npos, text.find("\ninnermost\n"));
  ASSERT_EQ(kMaxPartDepth - 1, message.Body.Count());
  EXPECT_EQ("--b" + std::to_string(kMaxPartDepth - 2) + "--", message.Body[0]);
  EXPECT_EQ("--b0--", message.Body[kMaxPartDepth - 2]);
  ExpectNextFetchWorks();
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

TEST_F(HostileMessage, AttachmentNameOfHundredThousandBytes) {
  constexpr std::size_t kNameSize = 100000;
  std::string name;
  for (std::size_t i = 0; name.size() < kNameSize; ++i) name += static_cast<char>('a' + i % 26);
  // The same name folded into header lines of at most 78 bytes: the reader
  // joins continuation lines with one space.
  std::string folded, foldedName;
  for (std::size_t at = 0; at < name.size(); at += 70) {
    const std::string piece = name.substr(at, 70);
    folded += (at == 0 ? "" : "\r\n ") + piece;
    foldedName += (at == 0 ? "" : " ") + piece;
  }
  // As encoded words (RFC 2047 Q), one per folded line: the blank of each
  // fold stays between the decoded words.
  std::string encoded, encodedName;
  for (std::size_t at = 0; encoded.size() < kNameSize; at += 45) {
    const std::string piece = name.substr(at, 45);
    encoded += (at == 0 ? "" : "\r\n ") + std::string("=?ISO-8859-1?Q?") + piece + "?=";
    encodedName += (at == 0 ? "" : " ") + piece;
  }

  struct Case {
    const char* name;
    std::string disposition;  // the value after "Content-Disposition: attachment; filename="
    int maxLineLength;     // the reply line limit, which message content ignores
    std::string expected;
  };
  const Case cases[] = {
      {"one line, no line limit", "\"" + name + "\"", 0, name},
      {"one line over the reply line limit", "\"" + name + "\"", TIdTCPConnection::kDefaultMaxLineLength, name},
      {"folded", "\"" + folded + "\"", TIdTCPConnection::kDefaultMaxLineLength, foldedName},
      {"encoded words", "\"" + encoded + "\"", TIdTCPConnection::kDefaultMaxLineLength, encodedName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message_text =
        "Subject: long name\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
        "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=" + c.disposition + "\r\n\r\nQUJD\r\n--b--\r\n";
    ScriptedPop3Server server(RetrSession("+OK\r\n" + Pop3Lines(message_text)));
    pop3.MaxLineLength = c.maxLineLength;
    Open(server);
    message.ClearMessage();
    ASSERT_TRUE(pop3.FetchMessage(1, message));
    ASSERT_EQ(1, message.Parts.Count());
    auto* part = message.Parts.ItemAs<TIdAttachment>(0);
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(c.expected.size(), part->SuggestedName.size());
    EXPECT_TRUE(c.expected == part->SuggestedName);
    EXPECT_EQ("ABC", AttachmentBytes(*part));
    EXPECT_EQ(0u, part->StoreInFile().rfind(temp.Path(), 0)) << "the name never makes the path";
    EXPECT_EQ("ABC", ReadFileBytes(part->SavedFilePath));
    ExpectNextFetchWorks();
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

}  // namespace

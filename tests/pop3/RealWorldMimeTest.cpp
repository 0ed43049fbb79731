// Messages as everyday mail clients send them, read from the message file's
// bytes and over a POP3 session, with every decoded byte checked: RFC 2231
// and encoded-word file names, nested multiparts, boundary forms, a cut
// message, attachment bytes, uuencode, single-part texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/IdMessage.h"
#include "pop3/IdPOP3.h"
#include "support/MessageFixtures.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"
#include "support/TestData.h"

namespace {

using namespace pop3script;
using Lines = std::vector<std::string>;

struct Part {
  bool attachment;
  std::string name;  // attachments: the name in UTF-8
  std::string bytes;  // attachments: the file's bytes
  Lines lines = {};   // text parts
};

struct Fixture {
  const char* file;
  Lines body;
  std::vector<Part> parts;
  bool truncated = false;
};

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"mime-names.eml",
       {},
       {{false, "", "", {"Four files."}},
        {true, "\xE4\xB8\xAD.pdf", "\x01\x02\x03"},
        {true, "caf\xC3\xA9 menu.txt", "\x04\x05"},
        {true, "\xE4\xB8\xAD\xE6\x96\x87.pdf", "\x06"},
        {true, "r\xC3\xA9sum\xC3\xA9.txt", "r\xE9sum\xE9"},
        {true, "folded name.bin", "\x07"}}},
      // mixed > related > alternative: the outer boundary line closes the
      // related level too, and the part after it is kept.
      {"mime-nested.eml",
       {},
       {{false, "", "", {}},
        {false, "", "", {}},
        {false, "", "", {"Plain text."}},
        {false, "", "", {"<p>HTML text.</p>"}},
        {true, "", "\x89PN"},
        {true, "notes.txt", "Notes line."}}},
      {"mime-boundaries.eml",
       {},
       {{false, "", "", {"Signed text."}},
        {true, "", "-----BEGIN PGP SIGNATURE-----\r\nabc\r\n-----END PGP SIGNATURE-----"}}},
      {"mime-truncated.eml", {}, {{false, "", "", {"The text before the cut."}}}, true},
      {"mime-bytes.eml",
       {},
       {{true, "seven.txt", "line one\r\nline two"},
        {true, "qp.txt", "caf\xC3\xA9\r\nsoft break"},
        {true, "uu.bin", "abc"}}},
      {"uue-prose.eml",
       {"The race was short.", "begin 100 meters race", "then the long jump, at noon.", "That is all."},
       {}},
      {"single-part-kinds.eml", {}, {{false, "", "", {"Gr\xFC\xDF" "e aus Berlin"}}}},
      {"mime-image-only.eml", {}, {{false, "", "", {"See the picture."}}, {true, "", "GIF89"}}},
  };
  return fixtures;
}

void ExpectRead(const Fixture& f, const TIdMessage& message) {
  EXPECT_EQ(f.body, message.Body.Lines());
  EXPECT_EQ(f.truncated, message.Truncated);
  ASSERT_EQ(f.parts.size(), static_cast<std::size_t>(message.Parts.Count()));
  for (std::size_t i = 0; i < f.parts.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    const Part& want = f.parts[i];
    if (!want.attachment) {
      const auto* text = message.Parts.ItemAs<TIdText>(static_cast<int>(i));
      ASSERT_NE(nullptr, text);
      EXPECT_EQ(want.lines, text->TextLines.Lines());
      continue;
    }
    const auto* attachment = message.Parts.ItemAs<TIdAttachment>(static_cast<int>(i));
    ASSERT_NE(nullptr, attachment);
    EXPECT_EQ(want.name, attachment->SuggestedNameUtf8);
    EXPECT_EQ(want.bytes, AttachmentBytes(*attachment));
  }
}

TEST(RealWorldMime, FromTheMessageFile) {
  ScopedTempDir temp;
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.file);
    TIdMessage message;
    ReceiveMessage(ReadTestData(std::string("messages/") + f.file), message);
    ExpectRead(f, message);
  }
}

TEST(RealWorldMime, OverAPop3Session) {
  ScopedTempDir temp;
  Pop3Script script = LoginScript();
  int number = 0;
  for (const Fixture& f : Fixtures()) {
    script.push_back(Expect("RETR " + std::to_string(++number)));
    script.push_back(Say("+OK\r\n" + Pop3Lines(ReadTestData(std::string("messages/") + f.file))));
  }
  script.insert(script.end(), {Expect("QUIT"), Say("+OK bye\r\n")});
  ScriptedPop3Server server(script);
  TIdPOP3 pop3;
  OpenLoggedIn(pop3, server);
  number = 0;
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.file);
    TIdMessage message;
    ASSERT_TRUE(pop3.FetchMessage(++number, message));
    ExpectRead(f, message);
  }
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

// The single-part text keeps its charset; the subject's Latin-1 word is
// decoded to its bytes.
TEST(RealWorldMime, SinglePartTextKeepsItsContentType) {
  ScopedTempDir temp;
  TIdMessage message;
  ReceiveMessage(ReadTestData("messages/single-part-kinds.eml"), message);
  EXPECT_EQ("Gr\xFC\xDF" "e", message.Subject);
  ASSERT_EQ(1, message.Parts.Count());
  EXPECT_EQ("text/plain; charset=iso-8859-1", message.Parts[0].ContentType());
}

}  // namespace

// The UUE part kind (uuencode and xxencode blocks), read from memory streams.
#include "coders/IdMessageCoderUUE.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "tests/coders/DecoderTestUtil.h"

namespace {

// ended holds the flag that ReadPartBody sets, and nextLine shows what the decoder left unread
// after the block.
struct BlockResult {
  std::string bytes;
  bool ended = false;
  std::string nextLine;  // the line after the block
};

// The source begins after the begin line, as if a StartsPart had already consumed it.
BlockResult ReadBlock(const std::string& source) {
  TIdMessage message;
  TIdMessageDecoderUUE decoder(message);
  decoder.SourceStream = std::make_unique<TStringStream>(source);
  BlockResult result;
  TStringStream out;
  EXPECT_EQ(nullptr, decoder.ReadPartBody(out, result.ended));
  result.bytes = out.DataString();
  // The line read here shows that the body took the end line and nothing past it. In the "end of
  // message" case this gives "end", because reading stopped at the "." line.
  result.nextLine = decoder.ReadPartLine();
  return result;
}

TEST(IdMessageDecoderUUE, StartsPartAtBeginLine) {
  struct Case {
    const char* line;
    bool starts;
    const char* fileName;
  } cases[] = {
      {"begin 644 notes.txt", true, "notes.txt"},
      {"BEGIN 600 Notes.TXT", true, "Notes.TXT"},
      {"begin 644 ", true, ""},
      {"begin 644 name with spaces.txt", true, "name with spaces.txt"},
      {"begin 0644 x", false, ""},
      {"begin 64 x", false, ""},
      {"begin 000 x", false, ""},
      {"begin 644", false, ""},
      {"begin 644\tx", false, ""},
      {"begin abc x", false, ""},
      {"beginning 644 x", false, ""},
  };
  // Both the verb and the name keep their case as given. The mode must be exactly three digits
  // with a space after it, and "000" is refused. The name may be empty or hold spaces.
  TIdMessageDecoderInfoUUE kind;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TIdMessage message;
    auto decoder = kind.StartsPart(message, c.line);
    // ASSERT stops the case before a null decoder would be used below.
    ASSERT_EQ(c.starts, decoder != nullptr);
    if (!decoder) continue;
    EXPECT_EQ(c.fileName, decoder->FileName);
    EXPECT_EQ(pkAttachment, decoder->PartKind);
    // A new UUE decoder starts as an attachment with no header lines of its own.
    EXPECT_EQ(0, decoder->Headers.Count());
  }
}

// What a full uuencode line of "!" characters (value 1 each) carries.
std::string FortyFiveBytes() {
  // Each "!" is 1. Four sextets 000001 ×4 make the 24 bits 00000100 00010000 01000001, which are
  // 0x04 0x10 0x41. Sixty characters make 15 groups, 45 bytes, the count "M" gives.
  std::string bytes;
  for (int i = 0; i < 15; ++i) bytes += "\x04\x10\x41";
  return bytes;
}

TEST(IdMessageDecoderUUE, DecodesBothSchemesToTheEndLine) {
  struct Case {
    const char* name;
    std::string source;
    BlockResult expected;
  } cases[] = {
      {"uuencode", "#86)C\r\n`\r\nend\r\nafter\r\n", {"abc", false, "after"}},
      {"xxencode", "1MK7X\r\n+\r\nend\r\nafter\r\n", {"abc", false, "after"}},
      {"xxencode with small letters", "9QqVjQbEUNaZgNEc+\r\n+\r\nend\r\n", {"short file\n", false, ""}},
      {"short uuencode", "+<VAO<G0@9FEL90H \r\n`\r\nend\r\n", {"short file\n", false, ""}},
      {"full uuencode line", "M" + std::string(60, '!') + "\r\nend\r\n", {FortyFiveBytes(), false, ""}},
      {"end in capitals with blanks", "#86)C\r\n  END \r\nx\r\n", {"abc", false, "x"}},
      {"blank lines and ~ skipped", "\r\n   \r\n~\r\n#86)C\r\nend\r\n", {"abc", false, ""}},
      // 14 bytes: the count character is "." and POP3 sends the line with one more.
      {"dot-stuffed line", "..86)C9&5F9VAI:FML;6X \r\nend\r\n", {"abcdefghijklmn", false, ""}},
      {"empty block", "end\r\nnext\r\n", {"", false, "next"}},
      {"end of message before end", "#86)C\r\n.\r\nend\r\n", {"abc", true, "end"}},
      {"end of the stream before end", "#86)C\r\n", {"abc", true, ""}},
  };
  // "#" counts 3 bytes. "`" (uuencode) and "+" (xxencode) are zero-length lines. The end line is
  // found whatever its case or surrounding blanks. A "." line or the stream's end stops the body
  // early and sets ended.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BlockResult result = ReadBlock(c.source);
    // The bytes are compared as hex, so a binary difference shows up readably in the failure
    // output.
    EXPECT_EQ(Hex(c.expected.bytes), Hex(result.bytes));
    EXPECT_EQ(c.expected.ended, result.ended);
    EXPECT_EQ(c.expected.nextLine, result.nextLine);
  }
}

TEST(IdMessageDecoderUUE, LineOfNeitherSchemeRaises) {
  try {
    ReadBlock("#86)c{}\r\nend\r\n");  // a small letter and braces: in no alphabet
    FAIL() << "no error";
  } catch (const EIdException& e) {
    EXPECT_STREQ("Unrecognized UUE encoding scheme.", e.what());
  }
}

}  // namespace

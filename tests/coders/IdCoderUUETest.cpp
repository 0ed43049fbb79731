/*
 * Tests the uuencode and xxencode line decoders, where a line's first character encodes how many
 * bytes the line carries. The cases cover a count of zero, lines shorter or longer than their
 * count, full 45-byte lines and a count character outside the alphabet. They also cover an
 * instance FillChar that the static DecodeText does not pick up.
 */
#include "coders/IdCoderUUE.h"

#include <gtest/gtest.h>

#include "coders/IdCoderXXE.h"
#include "tests/coders/DecoderTestUtil.h"

namespace {

// A line and the bytes it must give; both schemes' tables use it.
struct LineCase {
  const char* name;
  std::string line;
  std::string bytes;
};

TEST(IdDecoderUUE, DecodesCountedLines) {
  const LineCase cases[] = {
      {"three bytes", "#86)C", "abc"},
      {"capitals", "#0V%T", "Cat"},
      {"spaces read as backquotes", "!80  ", "a"},
      {"characters beyond the count ignored", "#86)Cxyz", "abc"},
      {"two bytes, check character after", "\"86(`M", "ab"},
      {"count backquote", "`", ""},
      {"count space", " ", ""},
      {"count space with data", " 86)C", ""},
      {"empty line", "", ""},
      // A line shorter than its count is padded with zero values.
      {"short line", "#86", std::string("a`\0", 3)},
  };
  TIdDecoderUUE decoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The instance call, the static call and the streaming call must all agree on each line.
    EXPECT_EQ(Hex(decoder.DecodeAsText(c.line)), Hex(c.bytes));
    EXPECT_EQ(Hex(TIdDecoderUUE::DecodeText(c.line)), Hex(c.bytes));
    EXPECT_EQ(Hex(Collect([&](TStream& s) { TIdDecoderUUE::DecodeLine(c.line, s); })), Hex(c.bytes));
  }
}

TEST(IdDecoderXXE, DecodesCountedLines) {
  const LineCase cases[] = {
      {"three bytes", "1MK7X", "abc"},
      {"one byte with fills", "-ME++", "a"},
      {"count zero", "+", ""},
      {"characters beyond the count ignored", "1MK7Xabcd", "abc"},
      {"empty line", "", ""},
  };
  TIdDecoderXXE decoder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex(decoder.DecodeAsText(c.line)), Hex(c.bytes));
    EXPECT_EQ(Hex(Collect([&](TStream& s) { TIdDecoderXXE::DecodeLine(c.line, s); })), Hex(c.bytes));
  }
}

TEST(IdDecoderUUE, FullLinesOfBothSchemes) {
  // 45 bytes: the count character of a full line is "M" in uuencode, "h" in xxencode.
  const std::string bytes = "The quick brown fox jumps over the lazy dog!!";
  // The comment above relies on this size, so the test stops here if the literal changes.
  ASSERT_EQ(bytes.size(), 45u);
  const std::string uu = R"x(M5&AE('%U:6-K(&)R;W=N(&9O>"!J=6UP<R!O=F5R('1H92!L87IY(&1O9R$A)x";
  const std::string xx = "hJ4VZ653pOKBf647mPrRi64NjS0-eRKpkQm-jRaJm65FcNG-gMLdt64FjNm2V";
  EXPECT_EQ(TIdDecoderUUE::DecodeText(uu), bytes);
  EXPECT_EQ(TIdDecoderXXE::DecodeText(xx), bytes);
}

TEST(IdDecoderUUE, CountOutsideTheAlphabetReadsAs255) {
  // "~" is in no alphabet: the line announces 255 bytes and is padded to them.
  EXPECT_EQ(TIdDecoderUUE::DecodeText("~86)C").size(), 255u);
  // xxencode reads '~' the same way; the four data characters after it supply only three bytes,
  // and the rest are padding.
  EXPECT_EQ(TIdDecoderXXE::DecodeText("~1MK7").size(), 255u);
}

TEST(IdDecoderUUE, InstanceSettingsApply) {
  TIdDecoderUUE decoder;
  decoder.FillChar = 'C';  // now the fourth place of "#86)C" is padding
  EXPECT_EQ(decoder.DecodeAsText("#86)C"), "ab");
  // The static form keeps its own fill character, so the same line still gives all three bytes.
  EXPECT_EQ(TIdDecoderUUE::DecodeText("#86)C"), "abc");
}

}  // namespace

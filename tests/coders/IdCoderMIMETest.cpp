/*
 * Tests the Base64 decoder through the static DecodeText, DecodeLine and DecodeUnpadded and the
 * instance DecodeToStream and DecodeAsText. The cases fix how padding, characters outside the
 * alphabet, a length that is no multiple of four, the stream position and a changed FillChar are
 * handled. They also require that splitting text at group edges, or making it long enough to cross
 * internal blocks, leaves the result unchanged.
 */
#include "coders/IdCoderMIME.h"

#include <gtest/gtest.h>

#include "headers/IdException.h"
#include "tests/coders/DecoderTestUtil.h"

namespace {

TEST(IdDecoderMIME, DecodesGroups) {
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"empty", "", ""},
      {"three bytes", "QUJD", "ABC"},
      {"one fill", "QUI=", "AB"},
      {"two fills", "QQ==", "A"},
      {"two groups", "QUJDRA==", "ABCD"},
      {"padding in the middle ends only its group", "QQ==QUJD", "AABC"},
      // A space is no Base64 character: its 255 is OR-ed into the group.
      {"space read as 255", "Q Q=", "\x4F\xF4"},
      // OR, not addition: 1<<12 | 255<<6 | 255 is 0x3FFF (a sum would be 0x50BF).
      {"line break characters joined with OR", "AB\r\n", std::string("\x00\x3F\xFF", 3)},
      {"fill in first place", "=QQQ", "\xFD\x04\x10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The returning form and the streaming form must agree on every case, and Hex turns a mismatch
    // into readable bytes.
    EXPECT_EQ(Hex(TIdDecoderMIME::DecodeText(c.text)), Hex(c.bytes));
    EXPECT_EQ(Hex(Collect([&](TStream& s) { TIdDecoderMIME::DecodeLine(c.text, s); })), Hex(c.bytes));
  }
}

TEST(IdDecoderMIME, UnpaddedTextIsPaddedUnlessOneCharacterIsOver) {
  struct Case {
    const char* text;
    // nullopt marks text that padding cannot repair: "QUJDR" leaves one character over, and a
    // single character holds only six bits, less than a byte.
    std::optional<std::string> bytes;
  } cases[] = {
      {"", ""}, {"QQ", "A"}, {"QUI", "AB"}, {"QUJD", "ABC"}, {"QUI=", "AB"}, {"QUJDR", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.bytes, TIdDecoderMIME::DecodeUnpadded(c.text));
  }
}

TEST(IdDecoderMIME, UnevenSizeRaisesBeforeWriting) {
  // The lengths 6, 2, 5 and 1 are no multiples of four; "QUJD " shows that a trailing blank counts
  // toward the length.
  for (const char* text : {"QUJDRA", "QQ", "QUJD ", "Q"}) {
    SCOPED_TRACE(text);
    // The stream starts as "kept" with its position at the end, so any byte written before the
    // throw would show up as extra data.
    TStringStream stream("kept");
    stream.SetPosition(4);
    TIdDecoderMIME decoder;
    try {
      decoder.DecodeToStream(text, stream);
      FAIL() << "no exception";
    } catch (const EIdException& e) {
      EXPECT_STREQ(e.what(), "Uneven size in DecodeToStream.");
    }
    EXPECT_EQ(stream.DataString(), "kept");
    EXPECT_THROW(TIdDecoderMIME::DecodeText(text), EIdException);
  }
}

TEST(IdDecoderMIME, WritesAtTheStreamPosition) {
  TStringStream stream("0123456789");
  // Position 2 makes the three decoded bytes overwrite "234" in place instead of being appended.
  stream.SetPosition(2);
  TIdDecoderMIME decoder;
  decoder.DecodeToStream("QUJD", stream);
  EXPECT_EQ(stream.DataString(), "01ABC56789");
}

TEST(IdDecoderMIME, DecodeTextUsesTheClassDefaults) {
  TIdDecoderMIME changed;
  changed.FillChar = '*';
  // With '*' as the fill, "QQ**" is padded the way "QQ==" is by default.
  EXPECT_EQ(changed.DecodeAsText("QQ**"), "A");
  EXPECT_EQ(Hex(changed.DecodeAsText("QQ==")), Hex("A?\xFF"));  // "=" is just another 255 now
  // The static call keeps '=' as its fill, so the change to the instance does not reach it.
  EXPECT_EQ(TIdDecoderMIME::DecodeText("QQ=="), "A");
}

TEST(IdDecoderMIME, LineByLineEqualsWholeText) {
  const std::string text = "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsuIQ==";  // "Many hands make light work.!"
  const std::string whole = TIdDecoderMIME::DecodeText(text);
  ASSERT_EQ(whole, "Many hands make light work.!");
  // Splits fall only on multiples of four, so each half holds whole groups; the 40-character text
  // gives splits 0, 4, …, 40, including empty halves.
  for (std::size_t split = 0; split <= text.size(); split += 4) {
    SCOPED_TRACE(split);
    const std::string parts = Collect([&](TStream& s) {
      TIdDecoderMIME::DecodeLine(std::string_view(text).substr(0, split), s);
      TIdDecoderMIME::DecodeLine(std::string_view(text).substr(split), s);
    });
    EXPECT_EQ(parts, whole);
  }
}

TEST(IdDecoderMIME, LongTextCrossesInternalBlocks) {
  // Longer than one internal block, with padding inside and at the end.
  std::string text, bytes;
  // 20000 groups give 80000 characters. 19999 is 7 × 2857, so the last group is "QQ==" as well,
  // which puts padding at the very end and every seven groups before it.
  for (int i = 0; i < 20000; ++i) {
    text += i % 7 == 0 ? "QQ==" : "QUJD";
    bytes += i % 7 == 0 ? "A" : "ABC";
  }
  EXPECT_EQ(TIdDecoderMIME::DecodeText(text), bytes);
}

}  // namespace

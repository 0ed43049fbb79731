/*
 * Checks the Big5 conversions. Big5ToUtf8 is run over short cases and over a text longer than the
 * conversion buffer; Big5ToQString and Utf8ToBig5 are also covered, and Utf8ToBig5 writes a
 * question mark for a character Big5 cannot hold.
 */
#include "app/Big5Text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  std::string big5;
  std::string utf8;
};

TEST(Big5Text, ConvertsBig5AndReplacesWhatIsNotBig5) {
  const Case cases[] = {
      {"ascii", "Re: hello (2)", "Re: hello (2)"},
      {"two characters", "\xA4\xA4\xA4\xE5", "中文"},
      {"trail byte 0x5C is not a backslash", "\xB3\x5C\xA5\x5C\xBB\x5C", "許功蓋"},
      {"mixed", "A\xB4\xFA\xB8\xD5-", "A測試-"},
      {"lead byte cut off at the end", "ok\xA4", "ok\xEF\xBF\xBD"},
      {"byte Big5 does not use", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"lead byte before a line break", "\xA4\nabc", "\xEF\xBF\xBD\nabc"},
      {"bad byte between characters", "\xA4\xA4\xFF\xA4\xE5", "中\xEF\xBF\xBD文"},
      {"zero byte", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Big5ToUtf8(c.big5), c.utf8);
  }
}

TEST(Big5Text, LongTextCrossesTheConversionBuffer) {
  std::string big5, utf8;
  // 3000 repeats of a two-byte character and an ASCII letter make 9000 bytes. The lone lead byte
  // added after them must still turn into the replacement bytes at the very end.
  for (int i = 0; i < 3000; ++i) {
    big5 += "\xA4\xA4x";
    utf8 += "中x";
  }
  big5 += "\xA4";
  utf8 += "\xEF\xBF\xBD";
  EXPECT_EQ(Big5ToUtf8(big5), utf8);
}

TEST(Big5Text, QStringAndTheWayBack) {
  EXPECT_EQ(Big5ToQString("\xA7\x41\xA6\x6E"), QStringLiteral("你好"));
  EXPECT_EQ(Utf8ToBig5("你好.txt"), "\xA7\x41\xA6\x6E.txt");
  EXPECT_EQ(Utf8ToBig5("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji has no Big5 form
}

}  // namespace

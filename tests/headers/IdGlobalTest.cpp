#include "headers/IdGlobal.h"

#include <gtest/gtest.h>

#include "headers/IdException.h"

TEST(IdGlobal, TrimRemovesControlAndBlank) {
  EXPECT_EQ(Trim(std::string("\x01 \tab c\r\n", 8)), "ab c");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(IdGlobal, IntegerConversion) {
  struct Case { const char* text; bool ok; int value; } cases[] = {
      {"12", true, 12},     {"  -7", true, -7},   {"$1F", true, 31},       {"0x10", true, 16},
      {"x10", true, 16},    {"", false, 0},       {"12a", false, 0},       {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1}, {" 5 ", false, 0}, {"5 320", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(IntOrDefault(c.text, 99), c.ok ? c.value : 99);
  }
  try {
    StrictInt("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
  }
}

TEST(IdGlobal, TextPosSkipsTrailBytesInMultiByteMode) {
  // 0xA5 0x5C is one Big5 character whose second byte is a backslash.
  const std::string text = "\xA5\x5C" "a\\";
  SetSingleByteTextSearch();
  EXPECT_EQ(TextPos("\\", text), 2);
  SetMultiByteTextSearch(0x81, 0xFE);
  EXPECT_EQ(TextPos("\\", text), 4);
  EXPECT_EQ(TextPos("a", std::string("x\0a", 3)), 0);  // texts end at the first zero byte
  SetSingleByteTextSearch();
  EXPECT_EQ(TextPos("", "abc"), 0);
}

TEST(IdGlobal, TakeUntil) {
  std::string s = "a=b=c";
  EXPECT_EQ(TakeUntil(s, "="), "a");
  EXPECT_EQ(s, "b=c");
  EXPECT_EQ(TakeUntil(s, ";"), "b=c");
  EXPECT_EQ(s, "");
  s = "abXcd";
  EXPECT_EQ(TakeUntil(s, "x", false, false), "ab");
  EXPECT_EQ(s, "abXcd");
}

TEST(IdGlobal, SplitCommaListKeepsQuotedCommas) {
  TStrings lines;
  SplitCommaList(lines, "a, \"b,c\" ,, d");
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[1], "\"b,c\"");
}

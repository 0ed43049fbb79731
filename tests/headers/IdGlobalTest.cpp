/*
 * Tests the string and number helpers: trimming, and integer parsing with decimal and hexadecimal
 * prefixes and 32-bit bounds. It also covers TextPos under the global single-byte or multi-byte
 * search mode, TakeUntil cutting a head off a string in place, and quote-aware comma splitting.
 * Further tests check the ASCII-only case helpers, printf-style Format and hex digit decoding.
 * Tests that switch the search mode end in single-byte mode, because the mode is shared by all
 * later calls.
 */
#include "headers/IdGlobal.h"

#include <gtest/gtest.h>

#include <vector>

#include "headers/IdException.h"

TEST(IdGlobal, TrimRemovesControlAndBlank) {
  // Trim drops control bytes such as \x01, as well as blanks, tabs and line ends, from both ends,
  // and keeps the inner blank.
  EXPECT_EQ(Trim(std::string("\x01 \tab c\r\n", 8)), "ab c");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(IdGlobal, IntegerConversion) {
  // Accepted forms are an optional sign, then '$', "0x", "0X" or a bare "x" for hex. Leading
  // blanks are allowed, but a leading tab, inner blanks and trailing blanks are not. Hex values
  // above $7FFFFFFF fail instead of wrapping to negative, yet "-$80000000" gives the smallest int.
  struct Case { const char* text; bool ok; int value; } cases[] = {
      {"12", true, 12},     {"  -7", true, -7},   {"$1F", true, 31},       {"0x10", true, 16},
      {"x10", true, 16},    {"", false, 0},       {"12a", false, 0},       {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1}, {" 5 ", false, 0}, {"5 320", false, 0},
      {"$7FFFFFFF", true, 2147483647}, {"$80000000", false, 0}, {"$FFFFFFFF", false, 0},
      {"-$80000000", true, -2147483647 - 1}, {"-$10", true, -16}, {"0X1f", true, 31}, {"+5", true, 5},
      {"-", false, 0}, {"$", false, 0}, {"0x", false, 0}, {"\t5", false, 0}, {"99999999999", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
    // IntOrDefault must agree with TryStrToInt on every case and return the fallback 99 whenever
    // parsing fails.
    EXPECT_EQ(IntOrDefault(c.text, 99), c.ok ? c.value : 99);
  }
  try {
    StrictInt("abc");
    FAIL();
  } catch (const EConvertError& e) {
    // Message() holds the text with the bad input quoted.
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
  }
}

TEST(IdGlobal, TextPosSkipsTrailBytesInMultiByteMode) {
  // 0xA5 0x5C is one Big5 character whose second byte is a backslash.
  const std::string text = "\xA5\x5C" "a\\";
  SetSingleByteTextSearch();
  EXPECT_EQ(TextPos("\\", text), 2);
  SetMultiByteTextSearch(0x81, 0xFE);
  // In multi-byte mode, the 0x5C after lead byte 0xA5 is skipped as a trail byte, so the match is
  // the real backslash at position 4.
  EXPECT_EQ(TextPos("\\", text), 4);
  EXPECT_EQ(TextPos("a", std::string("x\0a", 3)), 0);  // texts end at the first zero byte
  SetSingleByteTextSearch();
  // An empty pattern is never found, giving 0.
  EXPECT_EQ(TextPos("", "abc"), 0);
}

TEST(IdGlobal, TakeUntil) {
  std::string s = "a=b=c";
  // With the default arguments, the head before the delimiter is returned and the delimiter is
  // removed from s. When the delimiter is missing, the whole string is returned and s is emptied.
  EXPECT_EQ(TakeUntil(s, "="), "a");
  EXPECT_EQ(s, "b=c");
  EXPECT_EQ(TakeUntil(s, ";"), "b=c");
  EXPECT_EQ(s, "");
  s = "abXcd";
  // Passing false, false leaves s unchanged and matches "x" against "X" regardless of case.
  EXPECT_EQ(TakeUntil(s, "x", false, false), "ab");
  EXPECT_EQ(s, "abXcd");
}

TEST(IdGlobal, SplitCommaListKeepsQuotedCommas) {
  TStrings lines;
  // Blank-padded items are trimmed and the empty item is dropped, while the quoted item keeps its
  // quotes and inner comma.
  SplitCommaList(lines, "a, \"b,c\" ,, d");
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[1], "\"b,c\"");
}

TEST(IdGlobal, TextPosInBothModes) {
  struct Case {
    const char* name;
    std::string sub, text;
    int singleByte, multiByte;
  } cases[] = {
      {"plain", "b", "abc", 2, 2},
      {"absent", "x", "abc", 0, 0},
      {"empty-sub", "", "abc", 0, 0},
      {"empty-text", "a", "", 0, 0},
      {"longer-sub", "abcd", "abc", 0, 0},
      {"trail-byte-skipped", "@", "\xA4@x@", 2, 4},
      {"occurrence-spanning-characters", "\xA4\xA4", "a\xA4\xA4\xA4\xA4", 2, 2},
      {"starts-on-trail-byte", "\xA4\xA4", "\xB0\xA4\xA4", 2, 0},
      {"lead-byte-at-end", "x", "ab\xA4", 0, 0},
      {"text-ends-at-zero", "b", std::string("a\0b", 3), 3, 0},
      {"sub-ends-at-zero", std::string("a\0z", 3), "xa", 0, 2},
  };
  // Each case runs in both modes. In multi-byte mode, a match that starts on a trail byte is
  // skipped, so "\xB0\xA4\xA4" finds nothing. A zero byte ends the text, and in the sub it ends
  // the pattern. In single-byte mode, zero bytes are ordinary bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetSingleByteTextSearch();
    EXPECT_EQ(TextSearchMode(), TTextSearchMode::SingleByte);
    EXPECT_EQ(TextPos(c.sub, c.text), c.singleByte);
    SetMultiByteTextSearch(0x81, 0xFE);
    EXPECT_EQ(TextSearchMode(), TTextSearchMode::MultiByte);
    EXPECT_EQ(TextPos(c.sub, c.text), c.multiByte);
  }
  // Lead bytes are the inclusive range given to SetMultiByteTextSearch. In single-byte mode, no
  // byte is a lead byte.
  EXPECT_TRUE(IsLeadByte(0x81));
  EXPECT_TRUE(IsLeadByte(0xFE));
  EXPECT_FALSE(IsLeadByte(0x80));
  EXPECT_FALSE(IsLeadByte(0xFF));
  SetSingleByteTextSearch();
  EXPECT_FALSE(IsLeadByte(0xA4));
}

TEST(IdGlobal, TakeUntilCases) {
  struct Case {
    const char* name;
    std::string input, delimiter;
    bool remove, caseSensitive;
    std::string head, left;
  } cases[] = {
      {"found-and-removed", "a::b::c", "::", true, true, "a", "b::c"},
      {"found-not-removed", "a::b", "::", false, true, "a", "a::b"},
      {"missing-takes-all", "abc", ";", true, true, "abc", ""},
      {"missing-without-remove", "abc", ";", false, true, "abc", "abc"},
      {"empty-delimiter-takes-all", "abc", "", true, true, "abc", ""},
      {"case-sensitive-misses", "aXb", "x", true, true, "aXb", ""},
      {"case-insensitive-finds", "aXb", "x", true, false, "a", "b"},
      {"delimiter-first", ":a", ":", true, true, "", "a"},
      {"zero-byte-delimiter", std::string("ab\0cd", 5), std::string("\0", 1), true, true, "ab", "cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = c.input;
    EXPECT_EQ(TakeUntil(input, c.delimiter, c.remove, c.caseSensitive), c.head);
    EXPECT_EQ(input, c.left);
  }
}

TEST(IdGlobal, CaseHelpersTouchOnlyAsciiLetters) {
  // Only A-Z and a-z change case. Bytes above 127 stay as they are, so SameText treats 0xE9 and
  // 0xC9 as different.
  EXPECT_EQ(Capitals("az AZ 09 \xE9\xA4"), "AZ AZ 09 \xE9\xA4");
  EXPECT_EQ(Smalls("AZ az \xC9"), "az az \xC9");
  EXPECT_TRUE(SameText("Content-Type", "CONTENT-type"));
  EXPECT_FALSE(SameText("\xE9", "\xC9"));
  EXPECT_FALSE(SameText("ab", "abc"));
  TStrings list;
  list.Add("SUN");
  list.Add("Mon");
  EXPECT_EQ(IndexOfText("mon", list), 1);
  // The third argument makes IndexOfText compare case-sensitively, and -1 means not found.
  EXPECT_EQ(IndexOfText("mon", list, true), -1);
  EXPECT_EQ(IndexOfText("Mon", list, true), 1);
  EXPECT_EQ(IndexOfText("tue", list), -1);
}

TEST(IdGlobal, SplitCommaListCases) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"plain", "a,b , c", {"a", "b", "c"}},
      {"empty-items-dropped", ", ,a,,", {"a"}},
      {"open-quote-protects-comma", "\"a,b\",c", {"\"a,b\"", "c"}},
      {"closed-quotes-do-not-protect", "\"a\"b,c", {"\"a\"b", "c"}},
      {"unclosed-quote-runs-to-end", "\"a,b,c", {"\"a,b,c"}},
      {"three-quotes-cut-again", "\"a\"\"b,c", {"\"a\"\"b", "c"}},
      {"empty", "", {}},
  };
  // An open quote protects commas up to the end, as in "\"a,b,c". Once a quote has closed, as in
  // "\"a\"b,c", the comma cuts again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStrings lines;
    // The stale line shows that SplitCommaList clears the list before adding, so "" leaves it
    // empty.
    lines.Add("stale");
    SplitCommaList(lines, c.text);
    EXPECT_EQ(lines.Lines(), c.items);
  }
}

TEST(IdGlobal, FormatPrintf) {
  EXPECT_EQ(Format("%s-%02d", "a", 7), "a-07");
  EXPECT_EQ(Format("%s", ""), "");
}

TEST(IdGlobal, HexDigitsAndTheBytesTheyWrite) {
  EXPECT_EQ(0, HexDigitValue('0'));
  EXPECT_EQ(15, HexDigitValue('f'));
  EXPECT_EQ(10, HexDigitValue('A'));
  EXPECT_EQ(-1, HexDigitValue('g'));
  EXPECT_EQ(-1, HexDigitValue('\xB0'));  // a byte above 127 is no digit
  struct Case {
    std::string_view text;
    std::size_t pos;
    int byte;
  };
  const Case cases[] = {
      {"=41", 1, 0x41}, {"%fF", 1, 0xFF}, {"=4", 1, -1},  // text ends after one digit
      {"=4g", 1, -1},   {"=", 1, -1},     {"=41", 3, -1}, {"=41", 9, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
    // HexByteAt reads the two digits starting at the 0-based pos, where pos 1 skips the '=' or
    // '%'. It returns -1 if either digit is missing or not hex, including when pos is at or past
    // the end.
    EXPECT_EQ(c.byte, HexByteAt(c.text, c.pos));
  }
}

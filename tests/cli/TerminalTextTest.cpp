// The terminal output rule: what steers a terminal is shown, not obeyed.
#include "app/common/TerminalText.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(TerminalText, SteeringCharactersBecomeVisibleEscapes) {
  struct Case {
    const char* name;
    std::string in;
    std::string line;  // ttLine
    std::string body;  // ttBody
  };
  const Case cases[] = {
      {"plain text and tab stay", "Hi\tthere 中文 é", "Hi\tthere 中文 é", "Hi\tthere 中文 é"},
      {"screen clear", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H", "\\x1b[2J\\x1b[H"},
      {"OSC 52 clipboard write", "\x1b]52;c;ZXZpbA==\x07", "\\x1b]52;c;ZXZpbA==\\x07", "\\x1b]52;c;ZXZpbA==\\x07"},
      {"OSC 8 link", "\x1b]8;;http://x\x1b\\y", "\\x1b]8;;http://x\\x1b\\y", "\\x1b]8;;http://x\\x1b\\y"},
      {"line feed only kept in bodies", "a\nb", "a\\x0ab", "a\nb"},
      {"CR, NUL, BEL, DEL", "a\rb\0c\x07\x7f"s, "a\\x0db\\x00c\\x07\\x7f", "a\\x0db\\x00c\\x07\\x7f"},
      {"C1 CSI as a code point", "\xc2\x9b" "31m", "\\u009b31m", "\\u009b31m"},
      {"C1 NEL and the last C1", "\xc2\x85\xc2\x9f", "\\u0085\\u009f", "\\u0085\\u009f"},
      {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},
      {"right-to-left override", "gpj.\xe2\x80\xae" "exe", "gpj.\\u202eexe", "gpj.\\u202eexe"},
      {"every embedding and isolate", "\xe2\x80\xaa\xe2\x80\xac\xe2\x81\xa6\xe2\x81\xa9",
       "\\u202a\\u202c\\u2066\\u2069", "\\u202a\\u202c\\u2066\\u2069"},
      {"bidi marks, line and paragraph separators", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c\xe2\x80\xa8\xe2\x80\xa9",
       "\\u200e\\u200f\\u061c\\u2028\\u2029", "\\u200e\\u200f\\u061c\\u2028\\u2029"},
      {"neighbours stay", "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa", "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
      {"raw 8-bit CSI byte", "\x9b" "2J", "\\x9b2J", "\\x9b2J"},
      {"overlong ESC", "\xc0\x9b", "\\xc0\\x9b", "\\xc0\\x9b"},
      {"cut sequence at the end", "ab\xe2\x80", "ab\\xe2\\x80", "ab\\xe2\\x80"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
      {"four-byte character stays", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.line, TerminalText(c.in, ttLine));
    EXPECT_EQ(c.body, TerminalText(c.in, ttBody));
  }
}

// Whatever comes in, nothing that steers a terminal goes out.
TEST(TerminalText, NoByteOrCharacterOfTheRuleSurvivesAnyInput) {
  std::string every;
  // All 256 single bytes in a row. No two adjacent high bytes form a valid UTF-8 sequence, so each
  // is invalid on its own.
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  // Then every C1 control as its two-byte UTF-8 form.
  for (std::uint32_t code = 0x80; code <= 0x9F; ++code) every += {char(0xC2), char(code)};
  // Then every bidi embedding, override and isolate.
  every += "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9";
  for (const TTerminalTextMode mode : {ttLine, ttBody}) {
    const std::string out = TerminalText(every, mode);
    for (const char ch : out) {
      const auto b = static_cast<unsigned char>(ch);
      // The only control bytes allowed out are tab, and LF in ttBody.
      EXPECT_FALSE(b < 0x20 && b != '\t' && !(b == '\n' && mode == ttBody)) << int(b);
      EXPECT_NE(0x7F, b);
      // Holds only because every non-ASCII sequence in the input is invalid or on the escape list;
      // adding a valid printable character to the input would make this check fail.
      EXPECT_LT(b, 0x80) << "every byte of the input is ASCII or escaped here";
    }
  }
}

}  // namespace

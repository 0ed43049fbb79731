// Charset conversion keeps one converter per charset pair for the whole
// thread: a converter used before must start every text afresh, and the kept
// set must stay small whatever charset names the messages carry.
#include <gtest/gtest.h>

#include <string>

#include "app/common/Charset.h"

namespace {

TEST(CharsetConversion, KeptConvertersStartEveryTextAfresh) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* charset;
    std::string utf8;
  };
  const Case cases[] = {
      // Ends in the two-byte mode, without the escape back to ASCII.
      {"ISO-2022-JP left in two-byte mode", "\x1b$B\x30\x21", "ISO-2022-JP", "\xE4\xBA\x9C"},
      {"the same charset, plain ASCII next", "abc", "ISO-2022-JP", "abc"},
      {"a cut-off Big5 character", "\xA4", "BIG5", "\xEF\xBF\xBD"},
      {"Big5 next", "\xA4\xA4", "BIG5", "\xE4\xB8\xAD"},
      {"Latin-1, letter case of the name ignored", "caf\xE9", "iso-8859-1", "caf\xC3\xA9"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      EXPECT_EQ(c.utf8, CharsetToUtf8(c.bytes, c.charset));
    }
  }
}

TEST(CharsetConversion, ManyCharsetNamesDoNotPileUp) {
  // Far more distinct names than are kept: unknown ones keep ASCII only.
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ("a\xEF\xBF\xBD", CharsetToUtf8("a\xE9", "x-unknown-" + std::to_string(i)));
  EXPECT_EQ("caf\xC3\xA9", CharsetToUtf8("caf\xE9", "ISO-8859-1"));
  EXPECT_EQ("\xE4\xB8\xAD", Big5ToUtf8("\xA4\xA4"));
}

}  // namespace

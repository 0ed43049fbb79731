// Charset conversion keeps one converter per charset pair for the whole
// thread: a converter used before must start every text afresh, and the kept
// set must stay small whatever charset names the messages carry.
#include <gtest/gtest.h>

#include <string>

#include "platform/IdCharset.h"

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

namespace {

TEST(CharsetConversion, MailNamesForCharsetsIconvCallsOtherwise) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"ks_c_5601-1987", "\xC7\xD1", "\xED\x95\x9C"},             // Korean Outlook: U+D55C
      {"KS_C_5601-1987", "\xB0\xA1", "\xEA\xB0\x80"},             // letter case ignored
      {"x-mac-cyrillic", "\x80", "\xD0\x90"},                    // U+0410
      {"utf-7", "+AOk-", "\xC3\xA9"},                            // U+00E9
      {"unicode-1-1-utf-7", "+AOk-", "\xC3\xA9"},
      {"x-sjis", "\x82\xA0", "\xE3\x81\x82"},                    // U+3042
      {"gb2312", "\x81\x40", "\xE4\xB8\x82"},                    // a GBK character under the GB2312 name
      {"iso-8859-8-i", "\xE0", "\xD7\x90"},                      // U+05D0
      {"cp-850", "\x82", "\xC3\xA9"},
      {"windows-874", "\xA1", "\xE0\xB8\x81"},                   // U+0E01
      {"\"ISO-8859-1\"", "\xE9", "\xC3\xA9"},                    // quoted
      {" utf8 ", "\xC3\xA9", "\xC3\xA9"},
      {"x-euc-jp", "\xA4\xA2", "\xE3\x81\x82"},                  // an unknown x- name, tried without it
      {"BIG5", "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},  // Big5 as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    EXPECT_EQ(c.utf8, CharsetToUtf8(c.bytes, c.charset));
  }
}

TEST(CharsetConversion, NamesIconvKnowsAndNamesItDoesNot) {
  EXPECT_EQ("CP949", IconvCharsetName("ks_c_5601-1987"));
  EXPECT_EQ("MACCYRILLIC", IconvCharsetName("X-MAC-CYRILLIC"));
  EXPECT_EQ("iso-8859-15", IconvCharsetName("ISO-8859-15"));
  EXPECT_EQ("", IconvCharsetName(""));
  EXPECT_EQ("", IconvCharsetName("unknown-8bit"));
  EXPECT_EQ("", IconvCharsetName("UTF-8//TRANSLIT"));  // a message picks no conversion options
  // An unknown charset: UTF-8 text is taken as it is, anything else keeps ASCII.
  EXPECT_EQ("caf\xC3\xA9", CharsetToUtf8("caf\xC3\xA9", "unknown-8bit"));
  EXPECT_EQ("caf\xEF\xBF\xBD", CharsetToUtf8("caf\xE9", "unknown-8bit"));
  EXPECT_EQ("caf\xEF\xBF\xBD", CharsetToUtf8("caf\xE9", ""));
}

TEST(CharsetConversion, FromUtf8IntoANamedCharset) {
  EXPECT_EQ("caf\xE9", Utf8ToCharset("caf\xC3\xA9", "latin1"));
  EXPECT_EQ("\xA4\xA4?", Utf8ToBig5("\xE4\xB8\xAD\xED\x95\x9C"));  // Big5 has no Hangul
  EXPECT_EQ("a??", Utf8ToCharset("a\xC3\xA9", "no-such-charset"));  // each byte
}

TEST(CharsetConversion, WellFormedUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"ASCII", "abc", true},
      {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true},
      {"a stray continuation byte", "a\x80", false},
      {"a cut-off sequence", "\xE4\xB8", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"Latin-1", "caf\xE9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.valid, IsValidUtf8(c.bytes));
  }
}

TEST(CharsetConversion, Utf8CharacterAtTheFront) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t length;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"ASCII, the rest not read", "a\xFF", 1, 'a'},
      {"the last two-byte code", "\xDF\xBF", 2, 0x7FF},
      {"the first three-byte code", "\xE0\xA0\x80", 3, 0x800},
      {"the last code there is", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"nothing", "", 0, 0},
      {"a continuation byte first", "\x80" "a", 0, 0},
      {"overlong three bytes", "\xE0\x9F\xBF", 0, 0},
      {"a surrogate", "\xED\xB0\x80", 0, 0},
      {"cut off", "\xF0\x9F\x98", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TUtf8Character character = DecodeUtf8(c.bytes);
    EXPECT_EQ(c.length, character.Length);
    if (c.length != 0) {
      EXPECT_EQ(c.code, character.Code);
      EXPECT_EQ(c.bytes.substr(0, c.length), EncodeUtf8(c.code));  // the way back
    }
  }
  EXPECT_EQ("\xEF\xBF\xBD", EncodeUtf8(0xD800));    // a surrogate has no UTF-8 form
  EXPECT_EQ("\xEF\xBF\xBD", EncodeUtf8(0x110000));  // nor has a code above U+10FFFF
}

// A text converted in blocks of every small size gives what the whole
// text gives: a character cut by a block edge waits for the next block.
TEST(CharsetConversion, TextsInBlocksConvertAsTheWhole) {
  struct Case {
    const char* name;
    const char* charset;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"Big5", "big5", "\xA4\xA4\xA4\xE5" "a\xA5\xF3", "中文a件"},
      {"UTF-8 with a bad byte", "utf-8", "\xE4\xB8\xAD\xFFx\xF0\x9F\x98\x80", "中\xEF\xBF\xBDx😀"},
      {"ISO-2022-JP shifts", "iso-2022-jp", "\x1B$BF|K\x5C\x1B(Ba", "日本a"},
      {"ISO-2022-JP vendor row and half-width katakana", "iso-2022-jp", "\x1B$B-b\x1B(B1\x1B(I1\x1B(B", "№1ｱ"},
      {"ISO-2022-JP cut in its last character", "iso-2022-jp", "\x1B$B$", "\xEF\xBF\xBD"},
      {"ISO-2022-JP with an 8-bit byte", "iso-2022-jp", "a\x8A\x1B$B$\x8A\x1B(Bb", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"GB18030 four-byte character", "gb18030", "\x95" "2\x82" "6", "𠀀"},
      {"a cut character at the end", "big5", "ab\xA4", "ab\xEF\xBF\xBD"},
      {"an unknown charset is read as UTF-8", "x-unheard-of", "\xC3\xA4\xFF", "ä\xEF\xBF\xBD"},
      // Forms Unicode forbids come out replaced, byte by byte, never passed on.
      {"UTF-8 lead past F4", "utf-8", "\xF7\xB1\xB1\xB1" "a", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "a"},
      {"UTF-8 past U+10FFFF", "UTF-8", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-8 surrogate", "utf8", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // iconv reads these names as UTF-8 too (it drops what is not a letter or digit).
      {"UTF-8 spelt with an underscore", "UTF_8", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-8 spelt with control bytes", "utf-\x01\x02" "8", "\xF4\xBA\xBA\x9A", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-8 cut before the end", "utf-8", "\xF0\x9F\x98", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t block = 1; block <= 4; ++block) {
      TIdCharsetDecoder decoder(c.charset);
      std::string out;
      for (std::size_t at = 0; at < c.bytes.size(); at += block) decoder.Write(std::string_view(c.bytes).substr(at, block), out);
      decoder.Finish(out);
      EXPECT_EQ(c.expected, out) << "blocks of " << block;
    }
    if (!IconvCharsetName(c.charset).empty()) {
      EXPECT_EQ(c.expected, CharsetToUtf8(c.bytes, c.charset));
    }
  }
}

// Converting into a stateful charset ends the text in its initial state.
TEST(CharsetConversion, IntoAStatefulCharsetTheShiftIsClosed) {
  EXPECT_EQ("\x1B$BF|K\x5C\x1B(B", Utf8ToCharset("日本", "iso-2022-jp"));
}

}  // namespace

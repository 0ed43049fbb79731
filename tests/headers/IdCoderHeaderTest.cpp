/*
 * Tests header decoding. ISO-8859 and WINDOWS words are decoded in Q or B. Big5 and UTF-8 words
 * are left as they stand, and ISO-2022-JP words become Shift JIS through JisToShiftJis. Malformed
 * words stay verbatim and the call still returns. Zero bytes are removed before and after
 * decoding. FindFrom is a 1-based, byte-exact search that returns 0 when there is no match.
 */
#include "headers/IdCoderHeader.h"

#include <gtest/gtest.h>

TEST(IdCoderHeader, DecodesIsoAndWindowsWords) {
  struct Case {
    const char* name;
    std::string text, decoded;
  } cases[] = {
      {"q-with-escapes", "=?ISO-8859-1?Q?Andr=E9_M=FCller?=", "Andr\xE9 M\xFCller"},
      {"small-letters", "=?iso-8859-1?q?caf=e9?=", "caf\xE9"},
      {"b-padded", "=?ISO-8859-1?B?SGVsbG8=?=", "Hello"},
      {"b-unpadded", "=?ISO-8859-1?B?SGVsbG8?=", "Hello"},
      {"b-small-letter", "=?iso-8859-15?b?SGk=?=", "Hi"},
      {"text-around-word", "Re: =?ISO-8859-1?Q?x?= tail", "Re: x tail"},
      {"blank-between-words-stays", "=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=", "a b"},
      {"windows-before-iso", "=?WINDOWS-1252?Q?x?= =?ISO-8859-1?Q?y?=", "x y"},
      {"other-letter-is-base64", "=?ISO-8859-1?X?SGVsbG8=?=", "Hello"},
      {"letter-text-after-first-ignored", "=?ISO-8859-1?QX?a_b?=", "a b"},
      {"equals-near-end-stands-for-itself", "=?ISO-8859-1?Q?a=4?=", "a=4"},
      {"empty-q-payload", "=?ISO-8859-1?Q?" "?=", ""},
      {"empty-b-payload", "=?ISO-8859-1?B?" "?=", ""},
      {"big5-left-alone", "=?Big5?B?pKSk5Q==?=", "=?Big5?B?pKSk5Q==?="},
      {"utf8-left-alone", "=?UTF-8?Q?caf=C3=A9?=", "=?UTF-8?Q?caf=C3=A9?="},
      {"zero-byte-removed", std::string("a\0b", 3), "ab"},
      {"decoded-zero-removed", "=?ISO-8859-1?Q?a=00b?=", "ab"},
      {"nested-word-decoded-in-turn", "=?ISO-8859-1?Q?x=3D=3FISO-8859-1=3FQ=3Fy=3F=3D?=", "xy"},
  };
  // Any letter other than Q means B, and only the first letter counts. The blank between two words
  // stays. In the nested case, =3D and =3F decode to "=" and "?", which gives
  // "x=?ISO-8859-1?Q?y?=". That is decoded again to "xy".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeEncodedWords(c.text), c.decoded);
  }
}

TEST(IdCoderHeader, MalformedWordsStayAndTheCallReturns) {
  struct Case {
    const char* name;
    std::string text, decoded;
  } cases[] = {
      {"iso-without-close", "=?ISO-8859-1?Q?abc", "=?ISO-8859-1?Q?abc"},
      {"windows-without-close", "=?WINDOWS-1252?Q?abc", "=?WINDOWS-1252?Q?abc"},
      {"windows-without-letter", "=?WINDOWS-1252", "=?WINDOWS-1252"},
      {"iso-then-failed-windows", "=?ISO-8859-1?Q?a?= =?WINDOWS-1252?Q?b", "a =?WINDOWS-1252?Q?b"},
      // Marks are taken from wherever the next "?" stands, even inside a later word.
      {"marks-reach-into-next-word", "=?WINDOWS-1252 x =?ISO-8859-1?Q?y?=", "=?WINDOWS-1252 x y"},
      {"good-windows-then-failed-one", "=?WINDOWS-1252?Q?y?= =?windows?", "y =?windows?"},
      {"two-failed-windows", "=?WINDOWS =?WINDOWS?", "=?WINDOWS =?WINDOWS?"},
      // A bad escape keeps its characters instead of failing the whole header.
      {"bad-q-escape-kept", "=?ISO-8859-1?Q?a=ZZb?=", "a=ZZb"},
      {"half-bad-q-escape-kept", "=?ISO-8859-1?Q?=4G=41?=", "=4GA"},
      {"bad-escape-then-underscore", "=?ISO-8859-1?Q?=_x?=", "= x"},
      {"non-alphabet-in-b-counts-as-zero", "=?ISO-8859-1?B?S!!!?=", "H"},
  };
  // In B, "S!!!" reads as S = 18 followed by three zeros. The bits 010010 000000… make the first
  // byte 01001000, which is "H". In "=4G=41", only "=41" is a valid escape and becomes "A".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeEncodedWords(c.text), c.decoded);
  }
}

TEST(IdCoderHeader, Iso2022JpBecomesShiftJis) {
  // ESC $B 0x30 0x21 ESC (B is the JIS code of one kanji; Base64 of those bytes.
  EXPECT_EQ(DecodeEncodedWords("=?ISO-2022-JP?B?GyRCMCEbKEI=?="), "\x88\x9F");
  EXPECT_EQ(DecodeEncodedWords("=?iso-2022-jp?B?GyRCMCEbKEI?="), "\x88\x9F");
}

// ESC $ B switches to byte pairs and ESC ( B switches back. For the pair 0x30 0x21, the lead gives
// (0x31 >> 1) + 0x70 = 0x88, and the even lead makes the trail 0x21 + 0x7E = 0x9F. Other
// three-byte escapes are dropped whole. A short escape loses only the ESC, and an odd byte left at
// the end is dropped.
TEST(IdCoderHeader, JisToShiftJis) {
  struct Case {
    const char* name;
    std::string jis, sjis;
  } cases[] = {
      {"ascii-unchanged", "abc", "abc"},
      {"switch-back-to-single-bytes", "\x1B$B\x30\x21\x1B(Bz", "\x88\x9Fz"},
      {"odd-lead-low-trail", "\x1B$B\x31\x21", "\x89\x40"},
      {"even-lead", "\x1B$B\x30\x22", "\x88\xA0"},
      {"even-lead-adds-126", "\x1B$B\x24\x22", "\x82\xA0"},
      {"odd-lead-high-trail", "\x1B$B\x21\x60", "\x81\x80"},
      {"high-lead", "\x1B$B\x60\x21", "\xE0\x9F"},
      {"other-escape-dropped", "a\x1B(Jb", "ab"},
      {"short-escape-dropped", "a\x1B$", "a$"},
      {"lone-escape-dropped", "a\x1B", "a"},
      {"odd-byte-left-dropped", "\x1B$B\x30\x21\x30", "\x88\x9F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JisToShiftJis(c.jis), c.sjis);
  }
}

TEST(IdCoderHeader, FindFrom) {
  // Start and result are both 1-based. A start at or after a match finds it. A start past the end
  // returns 0.
  EXPECT_EQ(FindFrom("?", "a?b?", 1), 2);
  EXPECT_EQ(FindFrom("?", "a?b?", 2), 2);
  EXPECT_EQ(FindFrom("?", "a?b?", 3), 4);
  EXPECT_EQ(FindFrom("?", "a?b?", 5), 0);
  EXPECT_EQ(FindFrom("?", "a?b?", 50), 0);
  EXPECT_EQ(FindFrom("?=", "?x?=", 1), 3);
  EXPECT_EQ(FindFrom("x", "X", 1), 0);  // byte-exact
}

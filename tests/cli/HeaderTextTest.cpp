// Header values for the tab-separated list: encoded words of every charset
// decoded to UTF-8, and the Date as Unix seconds.
#include "app/common/HeaderText.h"

#include <gtest/gtest.h>

namespace {

// Covers charset names in any case, "_" standing for a space in Q, Base64 with missing padding or
// stray characters, and raw 8-bit text. White space between two adjacent encoded words is dropped,
// but other text between them is kept. Malformed or unterminated words are left verbatim. A Big5
// character split over two words still comes out whole, so the bytes of adjacent words in one
// charset are joined before conversion.
TEST(DecodeHeaderToUtf8, EncodedWordsOfEveryCharset) {
  struct Case {
    const char* name;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"plain ASCII", "Meeting at 10", "Meeting at 10"},
      {"UTF-8 B", "=?UTF-8?B?5L2g5aW9?=", "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"UTF-8 Q lower-case letters", "=?utf-8?q?caf=C3=A9_au_lait?=", "caf\xC3\xA9 au lait"},
      {"Latin-1 Q between plain words", "Re: =?ISO-8859-1?Q?Gr=FC=DFe?= aus Wien",
       "Re: Gr\xC3\xBC\xC3\x9F" "e aus Wien"},
      {"Big5 B", "=?Big5?B?pOWl8w==?=", "\xE6\x96\x87\xE4\xBB\xB6"},
      {"Big5 character split over two words", "=?big5?B?pA==?= =?big5?B?5Q==?=", "\xE6\x96\x87"},
      {"white space between words dropped", "=?utf-8?q?a?=  \t =?utf-8?q?b?=", "ab"},
      {"text between words kept", "=?utf-8?q?a?= - =?utf-8?q?b?=", "a - b"},
      {"two charsets side by side", "=?iso-8859-1?q?=E9?= =?utf-8?q?=C3=A9?=", "\xC3\xA9\xC3\xA9"},
      {"Base64 without padding", "=?utf-8?b?w6k?=", "\xC3\xA9"},
      {"characters outside Base64 skipped", "=?utf-8?b?w6k*?=", "\xC3\xA9"},
      {"undecodable Base64 stays as it is", "=?utf-8?b?w6kAB?=", "=?utf-8?b?w6kAB?="},
      {"language suffix ignored", "=?utf-8*en?q?hi?=", "hi"},
      {"unterminated word stays", "=?utf-8?q?abc", "=?utf-8?q?abc"},
      {"invalid UTF-8 becomes U+FFFD", "=?utf-8?q?a=FFb?=", "a\xEF\xBF\xBD" "b"},
      {"raw Big5 text read as Big5", "\xA4\xE5", "\xE6\x96\x87"},
  };
  // SCOPED_TRACE names the failing case in the output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, DecodeHeaderToUtf8(c.value));
  }
}

// Every accepted value is the same instant. 09:15 at +0800 is 01:15 UTC. EST is five hours behind,
// so 20:15 on the 15th is 01:15 on the 16th. PDT is seven hours behind, so 18:15 + 7 is 01:15. The
// weekday and seconds are optional; garbage or an empty value gives nullopt.
TEST(DateEpoch, ZonesNamesAndFailures) {
  struct Case {
    const char* name;
    const char* value;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"numeric zone", "Wed, 16 Dec 2026 09:15:00 +0800", 1797383700},
      {"UTC", "Wed, 16 Dec 2026 01:15:00 +0000", 1797383700},
      {"zone comment", "Wed, 16 Dec 2026 01:15:00 +0000 (UTC)", 1797383700},
      {"GMT", "Wed, 16 Dec 2026 01:15:00 GMT", 1797383700},
      {"EST", "Tue, 15 Dec 2026 20:15:00 EST", 1797383700},
      {"PDT", "Tue, 15 Dec 2026 18:15:00 PDT", 1797383700},
      {"no weekday", "16 Dec 2026 09:15:00 +0800", 1797383700},
      {"no seconds", "Wed, 16 Dec 2026 09:15 +0800", 1797383700},
      {"garbage", "next Tuesday", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, DateEpoch(c.value));
  }
}

}  // namespace

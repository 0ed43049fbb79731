/*
 * Tests the choice between single-byte and multi-byte text search. A BIG5 name in any case,
 * BIG5-HKSCS or CP950 picks multi-byte search with lead bytes 0x81 to 0xFE. Any other name, an
 * empty one or null picks single-byte. A "C" locale from LC_ALL also picks single-byte. Each test
 * puts the global mode back when it ends.
 */
#include "platform/IdCodePage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "headers/IdGlobal.h"

TEST(IdCodePage, DoubleByteCharsetsChooseMultiByteSearch) {
  struct Case {
    const char* codeset;
    bool multiByte;
  } cases[] = {
      {"BIG5", true}, {"big5", true}, {"BIG5-HKSCS", true}, {"CP950", true},
      {"UTF-8", false}, {"ISO-8859-1", false}, {"ANSI_X3.4-1968", false}, {"", false}, {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeset ? c.codeset : "(null)");
    ChooseTextSearchModeForCharset(c.codeset);
    EXPECT_EQ(TextSearchMode() == TTextSearchMode::MultiByte, c.multiByte);
    EXPECT_EQ(IsLeadByte(0x81), c.multiByte);
    EXPECT_EQ(IsLeadByte(0xFE), c.multiByte);
    // 0x80 falls just below the lead-byte range, so it is never a lead byte in either mode.
    EXPECT_FALSE(IsLeadByte(0x80));
  }
  SetSingleByteTextSearch();
}

TEST(IdCodePage, PlainLocaleChoosesSingleByteSearch) {
  // The test starts in multi-byte mode, so a pass shows that the locale choice really switched the
  // mode.
  SetMultiByteTextSearch(0x81, 0xFE);
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  ChooseTextSearchModeFromLocale();
  EXPECT_EQ(TextSearchMode(), TTextSearchMode::SingleByte);
  if (saved) setenv("LC_ALL", savedValue.c_str(), 1);
  else unsetenv("LC_ALL");
  std::setlocale(LC_CTYPE, "C");
}

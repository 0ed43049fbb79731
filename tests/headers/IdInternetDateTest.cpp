/*
 * Tests reading and writing the dates used in mail and web headers. ParseInternetDate turns RFC
 * 822, RFC 850 and asctime texts into local time by removing the written offset and adding the
 * local zone's offset for that instant. ScanDateTime, ParseZoneOffset and the weekday, month and
 * zone-name tables are also checked on their own. FormatInternetDate and FormatZoneOffset write
 * values back, and their output must parse again. The fixture comes from LocalTimeZoneTest, and
 * UseZone selects the local zone for each case.
 */
#include "headers/IdInternetDate.h"

#include <gtest/gtest.h>

#include "headers/IdDateTime.h"
#include "headers/IdGlobal.h"
#include "headers/LocalTimeZone.h"

namespace {
// Writes a value as yyyy-mm-dd hh:mm:ss through DecodeDateTime, dropping milliseconds, so
// mismatches show up as readable text.
std::string DateText(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  return Format("%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
}

class InternetDateTest : public LocalTimeZoneTest {};
}  // namespace

TEST_F(InternetDateTest, ParsesToLocalTime) {
  struct Case {
    const char* name;
    const char* zone;
    const char* text;
    const char* local;
  } cases[] = {
      {"rfc822-at-utc+8", kTaipeiZone, "Sun, 06 Nov 1994 08:49:37 +0800", "1994-11-06 08:49:37"},
      {"rfc822-at-utc", kUtcZone, "Sun, 06 Nov 1994 08:49:37 +0800", "1994-11-06 00:49:37"},
      {"negative-zone-crosses-midnight", kUtcZone, "Tue, 15 Jan 2003 23:30:00 -0500", "2003-01-16 04:30:00"},
      {"rfc850-dashes-and-zone-name", kTaipeiZone, "Sunday, 06-Nov-94 08:49:37 GMT", "1994-11-06 16:49:37"},
      {"rfc850-small-letters", kUtcZone, "monday, 15-jan-03 10:00:00 +0100", "2003-01-15 09:00:00"},
      {"asctime", kTaipeiZone, "Sun Nov  6 08:49:37 1994", "1994-11-06 16:49:37"},
      // The year after the time is read as one token, so a zone after it does no harm.
      {"asctime-with-zone-name", kTaipeiZone, "Sun Nov  6 08:49:37 1994 GMT", "1994-11-06 16:49:37"},
      {"asctime-with-numeric-zone", kUtcZone, "Sun Nov  6 08:49:37 1994 +0100", "1994-11-06 07:49:37"},
      {"no-time-no-zone", kTaipeiZone, "6 Nov 1994", "1994-11-06 08:00:00"},
      {"two-digit-94", kUtcZone, "06 Nov 94", "1994-11-06 00:00:00"},
      {"two-digit-05", kUtcZone, "06 Nov 05", "2005-11-06 00:00:00"},
      {"two-digit-79", kUtcZone, "06 Nov 79", "2079-11-06 00:00:00"},
      {"two-digit-80", kUtcZone, "06 Nov 80", "1980-11-06 00:00:00"},
      {"year-0", kUtcZone, "06 Nov 0", "2000-11-06 00:00:00"},
      {"year-100-stays", kUtcZone, "06 Nov 100", "0100-11-06 00:00:00"},
      {"day-cut-to-16-bits", kUtcZone, "65542 Nov 1994", "1994-11-06 00:00:00"},
      {"two-part-time", kUtcZone, "Mon, 15 Jan 2003 10:00 +05:30", "2003-01-15 10:00:00"},
      {"zone-glued-to-time", kTaipeiZone, "Mon, 15 Jan 2003 10:00:00+0800", "2003-01-15 18:00:00"},
      {"year-1900-as-written", kTaipeiZone, "15 Jan 1900 10:00:00", "1900-01-15 08:00:00"},
      {"no-year", kTaipeiZone, "15 Jan", "1900-01-15 08:00:00"},
      // Dates that cannot be read count as 0 and take the local offset.
      {"empty", kTaipeiZone, "", "1899-12-30 08:00:00"},
      {"long-month-name", kTaipeiZone, "06 November 1994 08:49:37 GMT", "1899-12-30 08:00:00"},
      {"invalid-date-rest-not-a-zone", kTaipeiZone, "31 Feb 2003 10:00:00 +0100", "1899-12-30 08:00:00"},
      {"invalid-time-zone-still-read", kTaipeiZone, "1 Jan 2003 25:00:00 +0100", "1899-12-30 07:00:00"},
      {"weekday-glued-to-day", kTaipeiZone, "Sun,06 Nov 1994", "1899-12-30 08:00:00"},
      {"dashes-without-blank", kTaipeiZone, "15-Jan-2003", "1899-12-30 08:00:00"},
  };
  // "08:49:37 +0800" is 00:49:37 UTC, so it reads 00:49:37 in kUtcZone and 08:49:37 in
  // kTaipeiZone. A text with no zone counts as UTC. Two-digit years 0 to 79 become 20xx and 80 to
  // 99 become 19xx. A day of 65542 is cut to 65542 - 65536 = 6. "+05:30" is no valid offset, so it
  // counts as 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseZone(c.zone);
    // An unreadable date counts as 0, which shows as 1899-12-30 plus the local offset. In
    // "invalid-time-zone-still-read", the +0100 is still subtracted, which gives 07:00 instead of
    // 08:00.
    EXPECT_EQ(DateText(ParseInternetDate(c.text)), c.local);
  }
}

// Each date converts with the offset in effect at its own instant, not with
// the offset of the day the program runs.
TEST_F(InternetDateTest, DaylightSavingFollowsTheMessageDate) {
  struct Case {
    const char* text;
    const char* local;
  } cases[] = {
      {"Mon, 06 Jan 2025 12:00:00 +0000", "2025-01-06 13:00:00"},
      {"Sun, 06 Jul 2025 12:00:00 +0000", "2025-07-06 14:00:00"},
      {"Sun, 30 Mar 2025 00:59:59 +0000", "2025-03-30 01:59:59"},  // last second of winter time
      {"Sun, 30 Mar 2025 01:00:00 +0000", "2025-03-30 03:00:00"},
      {"Sun, 26 Oct 2025 00:59:59 +0000", "2025-10-26 02:59:59"},
      {"Sun, 26 Oct 2025 01:00:00 +0000", "2025-10-26 02:00:00"},
      {"Sun, 06 Jul 2025 14:00:00 +0200", "2025-07-06 14:00:00"},
  };
  // kBerlinZone is one hour ahead in winter and two in summer, and both changes happen at 01:00
  // UTC. On the spring change day, local time jumps from 01:59:59 to 03:00:00. On the autumn
  // change day, it falls back from 02:59:59 to 02:00:00.
  UseZone(kBerlinZone);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateText(ParseInternetDate(c.text)), c.local);
  }
}

TEST_F(InternetDateTest, ScanDateTimeLeavesTheRest) {
  struct Case {
    const char* text;
    const char* written;  // nullptr: the scan fails and returns 0
    const char* rest;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 +0800", "1994-11-06 08:49:37", "+0800"},
      {"  06 Nov 1994 8:5   GMT ", "1994-11-06 08:05:00", "GMT"},
      {"Sun Nov  6 08:49:37 1994 GMT", "1994-11-06 08:49:37", "GMT"},
      {"15 Jan 1900 10:00:00", "1900-01-15 00:00:00", "1900"},
      {"1 Jan 2003 25:00:00 +0100", nullptr, "+0100"},
      {"31 Feb 2003 10:00:00 +0100", nullptr, "10:00:00 +0100"},
      {"06 Nov-1994", nullptr, ""},  // the first "-" after the first blank: blanks separate
      {" \t ", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    // ScanDateTime takes the weekday, date and time off the front of text and leaves the rest
    // trimmed. On failure it returns 0, and the rest shows how far it got: a bad time leaves the
    // zone, and a bad date leaves the time and zone.
    const TDateTime value = ScanDateTime(text);
    if (c.written) EXPECT_EQ(DateText(value), c.written);
    else EXPECT_EQ(value, 0);
    EXPECT_EQ(text, c.rest);
  }
}

TEST_F(InternetDateTest, ParseZoneOffset) {
  struct Case {
    const char* text;
    double hours;
  } cases[] = {
      {"+0800", 8},   {"-0530", -5.5}, {"  +0100 (CET)", 1}, {"+2359", 23 + 59.0 / 60},
      {"+2400", 0},   {"+0060", 0},    {"GMT", 0},           {"+08", 0},
      {"+05:30", 0},  {"0800", 0},     {"", 0},              {"-0000", 0},
      {"+08000", 8},  {"+0x10", 0},
      // three digits are hmm
      {"-600", -6},   {"+130 (X)", 1.5}, {"-960", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The offset comes back as a fraction of a day, hence the multiplication by 24. Only a sign
    // with hhmm digits is read, with hours below 24 and minutes below 60, or a sign with three
    // digits read as hmm. Extra digits are ignored, as in "+08000". Names, "+08", "+05:30",
    // unsigned digits and "-960" all give 0.
    EXPECT_NEAR(ParseZoneOffset(c.text) * 24, c.hours, 1e-9);
  }
}

TEST_F(InternetDateTest, WeekdayAndMonthNames) {
  struct Case {
    const char* text;
    int weekday, month;
  } cases[] = {
      {"Sun", 1, 0},  {"sat", 7, 0},      {"MON", 2, 0},     {"Jan", 0, 1},   {"dec", 0, 12},
      {"may", 0, 5},  {"Sunday", 0, 0},   {"January", 0, 0}, {"Sept", 0, 0},  {"", 0, 0},
      {"Ja", 0, 0},   {" Jan", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Weekdays run from Sunday = 1 to Saturday = 7, and months from January = 1 to December = 12.
    // Both need exactly the three-letter abbreviation in any case. Full names, "Sept", a leading
    // blank or an empty text give 0.
    EXPECT_EQ(WeekdayNumber(c.text), c.weekday);
    EXPECT_EQ(MonthNumber(c.text), c.month);
  }
}

TEST_F(InternetDateTest, ZoneNamesAreRead) {
  struct Case {
    const char* text;
    const char* utc;
  } cases[] = {
      {"Tue, 1 Jul 2003 19:47:00 MST", "2003-07-02 02:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 mdt", "2003-07-02 01:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 EDT", "2003-07-01 23:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 EST", "2003-07-02 00:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 CST", "2003-07-02 01:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 CDT", "2003-07-02 00:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 PST", "2003-07-02 03:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 PDT (Pacific)", "2003-07-02 02:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 AKST", "2003-07-02 04:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 HST", "2003-07-02 05:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 AST", "2003-07-01 23:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 NST", "2003-07-01 23:17:00"},
      {"Tue, 1 Jul 2003 19:47:00 GMT", "2003-07-01 19:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 UT", "2003-07-01 19:47:00"},
      // Military letters other than Z had their signs defined backwards: UTC.
      {"Tue, 1 Jul 2003 19:47:00 A", "2003-07-01 19:47:00"},
      {"Tue, 1 Jul 2003 19:47:00 CEST", "2003-07-01 19:47:00"},  // not a North American name: UTC
      {"Tue, 1 Jul 2003 19:47:00 -0700 (MST)", "2003-07-02 02:47:00"},
  };
  // In UTC, 19:47 MST (-7) is 02:47 the next day, and NST (-3:30) gives 23:17. A comment in
  // parentheses after a name or a numeric offset is ignored. A name the table doesn't know, such
  // as CEST, counts as 0.
  UseZone(kUtcZone);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.utc, DateText(ParseInternetDate(c.text)));
  }
}

TEST_F(InternetDateTest, WrittenDatesReadBack) {
  struct Case {
    const char* zone;
    TDateTime local;
    const char* written;
  };
  const Case cases[] = {
      {kTaipeiZone, EncodeDate(1994, 11, 6) + EncodeTime(8, 49, 37), "Sun, 6 Nov 1994 08:49:37 +0800"},
      {kUtcZone, EncodeDate(2003, 1, 15) + EncodeTime(23, 5, 0), "Wed, 15 Jan 2003 23:05:00 +0000"},
      {"NST+3:30", EncodeDate(2024, 2, 29) + EncodeTime(0, 0, 1), "Thu, 29 Feb 2024 00:00:01 -0330"},
      {kTaipeiZone, EncodeDate(1899, 12, 30), "Sat, 30 Dec 1899 00:00:00 +0800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    UseZone(c.zone);
    // With false, the offset is written as +hhmm and the day is not zero-padded ("6 Nov"). Reading
    // the text back must give the same local time. "NST+3:30" is a POSIX TZ string naming a zone
    // 3:30 west of UTC, hence "-0330".
    const std::string written = FormatInternetDate(false, c.local);
    EXPECT_EQ(c.written, written);
    EXPECT_EQ(DateText(c.local), DateText(ParseInternetDate(written)));
  }
  UseZone(kUtcZone);
  // With true, a zero offset is written as "GMT" instead of "+0000".
  EXPECT_EQ("Wed, 15 Jan 2003 23:05:00 GMT", FormatInternetDate(true, EncodeDate(2003, 1, 15) + EncodeTime(23, 5, 0)));
}

TEST(FormatZoneOffset, SignHoursAndMinutes) {
  EXPECT_EQ("GMT", FormatZoneOffset(true, 0));
  EXPECT_EQ("+0000", FormatZoneOffset(false, 0));
  EXPECT_EQ("+0800", FormatZoneOffset(true, 8 / 24.0));
  EXPECT_EQ("-0330", FormatZoneOffset(true, -3.5 / 24.0));
  EXPECT_EQ("+0545", FormatZoneOffset(false, 5.75 / 24.0));
  // Walks every quarter hour from -12:00 to +14:00. Dividing by 1440 minutes per day gives the day
  // fraction, and ParseZone must read each written offset back to the same value.
  for (int minutes = -12 * 60; minutes <= 14 * 60; minutes += 15) {
    const TDateTime offset = minutes / 1440.0;
    EXPECT_NEAR(offset, ParseZone(FormatZoneOffset(false, offset)), 1e-9) << minutes;
  }
}

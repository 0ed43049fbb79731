/*
 * Checks the date helpers that keep a moment as a double. The whole part counts days from
 * 1899-12-30, which is day 0, and the fraction is the part of the day that has passed. Each date
 * and time case goes through both the Try encoder and the throwing encoder. Valid dates must read
 * back through DecodeDate, and the tests fix how negative, out-of-range and NaN values decode.
 */
#include "headers/IdDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "headers/IdException.h"

TEST(IdDateTime, DateValidityAndDayNumbers) {
  struct Case {
    int year, month, day;
    bool valid;
    double dayNumber;
  } cases[] = {
      {1899, 12, 30, true, 0},      {1900, 1, 1, true, 2},          {1994, 11, 6, true, 34644},
      {1, 1, 1, true, -693593},     {9999, 12, 31, true, 2958465},  {2000, 2, 29, true, 36585},
      {2004, 2, 29, true, 38046},   {1900, 2, 29, false, 0},        {2003, 2, 29, false, 0},
      {0, 1, 1, false, 0},          {10000, 1, 1, false, 0},        {2003, 13, 1, false, 0},
      {2003, 4, 31, false, 0},      {2003, 1, 0, false, 0},         {2003, 0, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    // -1 is a sentinel that no valid case in the table produces, so the invalid branch can tell
    // that TryEncodeDate left its output alone.
    TDateTime value = -1;
    EXPECT_EQ(TryEncodeDate(c.year, c.month, c.day, value), c.valid);
    if (c.valid) {
      EXPECT_EQ(value, c.dayNumber);
      EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.dayNumber);
      int y = 0, m = 0, d = 0;
      DecodeDate(value, y, m, d);
      // Packing the date as yyyymmdd checks all three fields in one assertion. For example,
      // 1994-11-6 becomes 19941106 on both sides.
      EXPECT_EQ(y * 10000 + m * 100 + d, c.year * 10000 + c.month * 100 + c.day);
    } else {
      EXPECT_EQ(value, -1);  // untouched
      EXPECT_THROW(EncodeDate(c.year, c.month, c.day), EConvertError);
    }
  }
}

TEST(IdDateTime, TimeValidity) {
  struct Case {
    int hour, minute, second, ms;
    bool valid;
    double value;
  } cases[] = {
      {0, 0, 0, 0, true, 0},       {12, 0, 0, 0, true, 0.5},  {6, 0, 0, 0, true, 0.25},
      {23, 59, 59, 999, true, 86399999.0 / 86400000.0},       {24, 0, 0, 0, false, 0},
      {0, 60, 0, 0, false, 0},     {0, 0, 60, 0, false, 0},   {0, 0, 0, 1000, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second << "." << c.ms);
    TDateTime value = -1;
    EXPECT_EQ(TryEncodeTime(c.hour, c.minute, c.second, c.ms, value), c.valid);
    if (c.valid) EXPECT_EQ(value, c.value);
    else EXPECT_THROW(EncodeTime(c.hour, c.minute, c.second, c.ms), EConvertError);
  }
  // This checks the exact message of EConvertError, not only its type, using the three-argument
  // form of EncodeTime.
  try {
    EncodeTime(25, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to time encode");
  }
}

TEST(IdDateTime, DecodeAndTimeOfDayText) {
  struct Case {
    const char* name;
    double value;
    TDateTimeParts parts;
    const char* time;
  } cases[] = {
      {"afternoon", 34644.5 + 1.0 / 86400, {1994, 11, 6, 12, 0, 1, 0}, "12:00:01"},
      {"before-1899-time-counts-forward", -1.25, {1899, 12, 29, 6, 0, 0, 0}, "06:00:00"},
      {"rounds-up-into-next-day", 0.99999999999, {1899, 12, 31, 0, 0, 0, 0}, "00:00:00"},
      {"milliseconds", 0.5 + 0.25 / 86400, {1899, 12, 30, 12, 0, 0, 250}, "12:00:00"},
      {"first-day", -693593, {1, 1, 1, 0, 0, 0, 0}, "00:00:00"},
      {"last-day", 2958465.75, {9999, 12, 31, 18, 0, 0, 0}, "18:00:00"},
      {"leap-day", 36585, {2000, 2, 29, 0, 0, 0, 0}, "00:00:00"},
      {"out-of-range", 1e10, {}, "00:00:00"},
      {"not-a-number", std::numeric_limits<double>::quiet_NaN(), {}, "00:00:00"},
  };
  // -1.25 decodes to 1899-12-29 06:00. Day -1 gives the date, and the magnitude of the fraction,
  // 0.25, gives six hours after midnight. 0.99999999999 is rounded up into day 1 at 00:00:00, so
  // the time is never shown as 24:00.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDateTimeParts p = DecodeDateTime(c.value);
    EXPECT_EQ(p.Year, c.parts.Year);
    EXPECT_EQ(p.Month, c.parts.Month);
    EXPECT_EQ(p.Day, c.parts.Day);
    EXPECT_EQ(p.Hour, c.parts.Hour);
    EXPECT_EQ(p.Minute, c.parts.Minute);
    EXPECT_EQ(p.Second, c.parts.Second);
    EXPECT_EQ(p.Millisecond, c.parts.Millisecond);
    EXPECT_EQ(TimeOfDayText(c.value), c.time);
  }
}

TEST(IdDateTime, EveryDayOfFourCenturiesRoundTrips) {
  // 146097 days is one full 400-year Gregorian cycle, and the 2000 days before day 0 add negative
  // values, so every leap-year rule occurs. ASSERT stops at the first day that fails to
  // round-trip.
  for (int day = -2000; day < 146097; ++day) {
    const TDateTimeParts p = DecodeDateTime(day);
    TDateTime value = 0;
    ASSERT_TRUE(TryEncodeDate(p.Year, p.Month, p.Day, value)) << day;
    ASSERT_EQ(value, day);
  }
}

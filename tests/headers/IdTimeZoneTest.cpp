/*
 * Tests LocalUtcOffset, which gives the local zone's distance from UTC as a fraction of a day, so
 * each result is multiplied by 24 before it is compared in hours. The call with no argument gives
 * the offset now, and the call with a UTC instant gives the offset at that instant, daylight
 * saving included. The fixture saves TZ before each test and restores it afterwards, so a zone set
 * here does not leak into other tests.
 */
#include "platform/IdTimeZone.h"

#include <gtest/gtest.h>

#include <limits>

#include "headers/IdDateTime.h"
#include "headers/IdException.h"
#include "headers/LocalTimeZone.h"

namespace {
// Inherits the TZ save and restore, and UseZone, which sets TZ and calls tzset.
class TimeZoneTest : public LocalTimeZoneTest {};
}  // namespace

TEST_F(TimeZoneTest, OffsetNowFollowsTheZone) {
  struct Case {
    const char* zone;
    double hours;
  } cases[] = {{kUtcZone, 0}, {kTaipeiZone, 8}, {"NST3:30", -3.5}, {"<+0545>-5:45", 5.75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    UseZone(c.zone);
    EXPECT_NEAR(LocalUtcOffset() * 24, c.hours, 1e-9);
  }
}

// The zone is loaded once and kept, but a changed TZ is followed at the next
// call, without anyone calling tzset.
TEST_F(TimeZoneTest, OffsetFollowsAChangedTzWithoutReloading) {
  struct Case {
    const char* zone;
    double hours;
  } cases[] = {{kTaipeiZone, 8}, {kTaipeiZone, 8}, {kUtcZone, 0}, {"NST3:30", -3.5}, {kTaipeiZone, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // Only setenv is called here, with no tzset. The repeated Taipei rows check that an unchanged
    // TZ still gives the same answer.
    setenv("TZ", c.zone, 1);
    EXPECT_NEAR(LocalUtcOffset() * 24, c.hours, 1e-9);
    EXPECT_NEAR(LocalUtcOffset(EncodeDate(2025, 7, 6)) * 24, c.hours, 1e-9);
  }
}

// The Berlin rule switches at 02:00 local standard time on 2025-03-30, which is 01:00 UTC, so the
// two change rows fall one second apart on either side of it.
TEST_F(TimeZoneTest, OffsetAtAnInstantIncludesItsDaylightSaving) {
  UseZone(kBerlinZone);
  struct Case {
    const char* name;
    TDateTime utc;
    double hours;
  } cases[] = {
      {"winter", EncodeDate(2025, 1, 6) + 0.5, 1},
      {"summer", EncodeDate(2025, 7, 6) + 0.5, 2},
      {"just-before-change", EncodeDate(2025, 3, 30) + EncodeTime(0, 59, 59), 1},
      {"at-change", EncodeDate(2025, 3, 30) + EncodeTime(1, 0, 0), 2},
      {"long-ago", EncodeDate(1900, 1, 15), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(LocalUtcOffset(c.utc) * 24, c.hours, 1e-9);
  }
}

TEST_F(TimeZoneTest, InstantBeyondAnyCalendarFails) {
  // These are instants in days that no calendar date can hold, and NaN. Each must raise the
  // exception rather than return an offset.
  for (double instant : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(instant);
    try {
      LocalUtcOffset(instant);
      FAIL() << "no exception";
    } catch (const EIdFailedToRetreiveTimeZoneInfo& e) {
      EXPECT_STREQ(e.what(), "Failed attempting to retrieve time zone information.");
    }
  }
}

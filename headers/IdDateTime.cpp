/*
 * Converts between calendar fields and TDateTime day numbers. Encoding counts days from 1 January
 * 1 through OrdinalDay and subtracts the count for 30 December 1899. Decoding rounds the time to
 * milliseconds, then rebuilds the date with a 400-year era calculation. The Encode forms raise
 * where the Try forms return false, and DecodeDate, DecodeTime and TimeOfDayText all go through
 * DecodeDateTime.
 */
#include "headers/IdDateTime.h"

#include <cmath>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdPaddedDigits.h"
#include "headers/IdResourceStrings.h"

namespace {
constexpr long long kMillisecondsPerDay = 86400000;
// Day number (from 30 December 1899) of 1 January 1 and of 31 December 9999.
constexpr long long kFirstDay = -693593, kLastDay = 2958465;

// Days from 1 January 1 (day 1) to the given date, proleptic Gregorian.
long long OrdinalDay(int year, int month, int day) {
  // These are the days of a common year before each month; 29 February is added separately for
  // months after February.
  static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const long long y = year - 1;
  long long days = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBefore[month - 1] + day;
  if (month > 2 && IsLeapYear(year)) ++days;
  return days;
}
}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  // OrdinalDay(1899, 12, 30) is 693594 and OrdinalDay(1900, 1, 1) is 693596, so 1 January 1900
  // encodes as 2.0.
  value = static_cast<TDateTime>(OrdinalDay(year, month, day) - OrdinalDay(1899, 12, 30));
  return true;
}

bool TryEncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond,
                   TDateTime& value) {
  if (hour > 23 || minute > 59 || second > 59 || millisecond > 999) return false;
  // 12:00:00.000 gives 43200000 ms, half of kMillisecondsPerDay, so the value is 0.5.
  const long long ms = hour * 3600000LL + minute * 60000LL + second * 1000LL + millisecond;
  value = static_cast<TDateTime>(ms) / static_cast<TDateTime>(kMillisecondsPerDay);
  return true;
}

TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) throw EConvertError(RSIdText::DateEncodeError);
  return value;
}

TDateTime EncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, value)) throw EConvertError(RSIdText::TimeEncodeError);
  return value;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  TDateTimeParts parts;
  if (!std::isfinite(value)) return parts;
  // The whole days give the date; the fraction, taken forward from midnight
  // whatever the sign of the value, gives the time.
  double whole = std::trunc(value);
  long long ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMillisecondsPerDay));
  // Rounding can reach a whole day: 0.9999999999 rounds to 86400000 ms, which becomes 00:00 of day
  // 1.
  if (ms >= kMillisecondsPerDay) {
    ms -= kMillisecondsPerDay;
    whole += 1;
  }
  // The range check also keeps z at least 306, so the divisions below never see a negative value.
  if (whole < kFirstDay || whole > kLastDay) return parts;
  // Civil date from days since 1 March of year 0 (400-year eras).
  const long long z = static_cast<long long>(whole) + OrdinalDay(1899, 12, 30) + 305;
  const long long era = z / 146097, dayOfEra = z % 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
  parts.Day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  parts.Month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February are counted in the March-based year before, hence the extra 1.
  parts.Year = static_cast<int>(yearOfEra + era * 400 + (parts.Month <= 2 ? 1 : 0));
  parts.Hour = static_cast<int>(ms / 3600000);
  parts.Minute = static_cast<int>(ms / 60000 % 60);
  parts.Second = static_cast<int>(ms / 1000 % 60);
  parts.Millisecond = static_cast<int>(ms % 1000);
  return parts;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const TDateTimeParts parts = DecodeDateTime(value);
  year = parts.Year;
  month = parts.Month;
  day = parts.Day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second) {
  const TDateTimeParts parts = DecodeDateTime(value);
  hour = parts.Hour;
  minute = parts.Minute;
  second = parts.Second;
}

std::string TimeOfDayText(TDateTime value) {
  const TDateTimeParts parts = DecodeDateTime(value);
  std::string text;
  AppendZeroPaddedJoined(text, {parts.Hour, parts.Minute, parts.Second}, 2, ':');
  return text;
}

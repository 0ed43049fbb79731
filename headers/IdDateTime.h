#pragma once
// Calendar arithmetic on TDateTime: days since 30 December 1899, the fraction
// being the time of day (for a value below 0 the fraction still counts
// forward from midnight: -1.25 is 29 December 1899, 06:00).
#include <cstdint>
#include <string>

#include "headers/IdClasses.h"

// Days before 30 December 1899 of 1 January 1970 (the Unix epoch is day 25569).
inline constexpr double UnixEpochDay = 25569.0;

bool IsLeapYear(int year);
// Days of the month in the Gregorian calendar; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// A valid date has year 1..9999, month 1..12 and day 1..DaysInMonth. On
// success value is its day number; otherwise false and value is unchanged.
bool TryEncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day, TDateTime& value);
// A valid time has hour 0..23, minute 0..59, second 0..59, millisecond
// 0..999; its value is the fraction of a day.
bool TryEncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond,
                   TDateTime& value);
// Like the Try forms; raise EConvertError "Invalid argument to date encode" /
// "Invalid argument to time encode" for an invalid date or time.
TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
TDateTime EncodeTime(std::uint16_t hour, std::uint16_t minute, std::uint16_t second, std::uint16_t millisecond = 0);

// The calendar fields of a value, rounded to the millisecond. A value outside
// 1 January 1 .. 31 December 9999 (or not finite) gives all fields 0.
struct TDateTimeParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
TDateTimeParts DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second);

// The time of day as "HH:MM:SS" (24-hour clock, two digits each).
std::string TimeOfDayText(TDateTime value);

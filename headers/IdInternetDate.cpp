#include "headers/IdInternetDate.h"

#include <cmath>
#include <cstdint>

#include "headers/IdDateTime.h"
#include "headers/IdGlobal.h"
#include "platform/IdTimeZone.h"

namespace {
TStrings NameTable(std::initializer_list<const char*> names) {
  TStrings table;
  for (const char* name : names) table.Add(name);
  return table;
}

int NameNumber(std::string_view text, const TStrings& table) {
  return IndexOfText(Capitals(text), table, true) + 1;
}

// Numbers of a date are unsigned 16-bit: a converted value keeps its low 16
// bits before any test.
std::uint16_t Low16(int value) { return static_cast<std::uint16_t>(value); }

// Day and month, in the order the text has them; separator is " " or "-".
void ScanDayAndMonth(std::string& text, std::uint16_t& day, std::uint16_t& month) {
  const int dash = TextPos("-", text);
  const std::string separator = dash >= 2 && dash < TextPos(" ", text) ? "-" : " ";
  auto scanDay = [&] {
    day = Low16(IntOrDefault(TakeUntil(text, separator), 1));
    text = TrimLeft(text);
  };
  auto scanMonth = [&] {
    month = Low16(MonthNumber(TakeUntil(text, separator)));
    text = TrimLeft(text);
  };
  if (MonthNumber(TakeUntil(text, separator, false)) != 0) {
    scanMonth();
    scanDay();
  } else {
    scanDay();
    scanMonth();
  }
}

// The year: the next token, or, when that is no year (the time of the
// asctime form), the token after it; text then starts with the time again.
std::uint16_t ScanYear(std::string& text) {
  const std::string token = TakeUntil(text, " ");
  std::uint16_t year = Low16(IntOrDefault(token, 1900));
  if (year == 1900) {
    // Only the year token is read, so a zone after the year does not spoil it.
    text = TrimLeft(text);
    year = Low16(IntOrDefault(TakeUntil(text, " "), 1900));
    text = text.empty() ? token : token + " " + text;
  }
  if (year < 80) year = static_cast<std::uint16_t>(year + 2000);
  else if (year < 100) year = static_cast<std::uint16_t>(year + 1900);
  return year;
}

// "hh:mm:ss" or "hh:mm" from the next token; false for an invalid time.
bool ScanTime(std::string& text, TDateTime& time) {
  std::string token = TakeUntil(text, " ");
  const std::uint16_t hour = Low16(IntOrDefault(TakeUntil(token, ":"), 0));
  const std::uint16_t minute = Low16(IntOrDefault(TakeUntil(token, ":"), 0));
  const std::uint16_t second = Low16(IntOrDefault(TakeUntil(token, " "), 0));
  return TryEncodeTime(hour, minute, second, 0, time);
}
}  // namespace

int WeekdayNumber(std::string_view text) {
  static const TStrings kWeekdays = NameTable({"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"});
  return NameNumber(text, kWeekdays);
}

int MonthNumber(std::string_view text) {
  static const TStrings kMonths =
      NameTable({"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"});
  return NameNumber(text, kMonths);
}

TDateTime ScanDateTime(std::string& text) {
  text = Trim(text);
  if (text.empty()) return 0;
  if (WeekdayNumber(text.substr(0, 3)) != 0) {
    TakeUntil(text, " ");  // "Sun," or "Sunday,"
    text = TrimLeft(text);
  }
  std::uint16_t day = 0, month = 0;
  ScanDayAndMonth(text, day, month);
  const std::uint16_t year = ScanYear(text);
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) return 0;
  if (TextPos(":", text) > 0) {
    TDateTime time = 0;
    if (!ScanTime(text, time)) return 0;
    value += time;
  }
  text = TrimLeft(text);
  return value;
}

TDateTime ParseZoneOffset(std::string_view text) {
  std::string zone = Trim(text).substr(0, 5);
  if (zone.empty() || (zone[0] != '+' && zone[0] != '-')) return 0;
  // Three digits are "hmm" with the leading zero of the hour left out
  // ("-600"): the digits end at the fourth character.
  const std::size_t digits = zone.find_first_not_of("0123456789", 1);
  if (digits == 4 || (digits == std::string::npos && zone.size() == 4)) zone = zone.substr(0, 1) + "0" + zone.substr(1, 3);
  int hours = 0, minutes = 0;
  if (!TryStrToInt(zone.substr(1, 2), hours) || !TryStrToInt(zone.size() > 3 ? zone.substr(3) : "", minutes))
    return 0;
  TDateTime offset = 0;
  if (hours < 0 || minutes < 0 || !TryEncodeTime(Low16(hours), Low16(minutes), 0, 0, offset)) return 0;
  return zone[0] == '-' ? -offset : offset;
}

TDateTime ParseZone(std::string_view text) {
  const std::string zone = Trim(text);
  if (!zone.empty() && (zone[0] == '+' || zone[0] == '-')) return ParseZoneOffset(zone);
  struct TZoneName {
    std::string_view Name;
    int Minutes;  // east of UTC
  };
  static constexpr TZoneName kZones[] = {
      {"UT", 0},         {"UTC", 0},        {"GMT", 0},        {"Z", 0},          {"EST", -5 * 60},
      {"EDT", -4 * 60},  {"CST", -6 * 60},  {"CDT", -5 * 60},  {"MST", -7 * 60},  {"MDT", -6 * 60},
      {"PST", -8 * 60},  {"PDT", -7 * 60},  {"AST", -4 * 60},  {"ADT", -3 * 60},  {"NST", -(3 * 60 + 30)},
      {"NDT", -(2 * 60 + 30)}, {"AKST", -9 * 60}, {"AKDT", -8 * 60}, {"HST", -10 * 60}, {"HDT", -9 * 60},
  };
  const std::string name = zone.substr(0, zone.find_first_of(" \t("));
  for (const TZoneName& known : kZones)
    if (SameText(name, known.Name)) return known.Minutes / (24.0 * 60.0);
  return 0;
}

std::string FormatZoneOffset(bool useGmt, TDateTime offset) {
  if (useGmt && offset == 0) return "GMT";
  const long minutes = std::lround(std::fabs(offset) * 24 * 60);
  std::string text = Format(" %.2ld%.2ld", minutes / 60, minutes % 60);
  text[0] = offset >= 0 ? '+' : '-';
  return text;
}

std::string FormatInternetDate(bool useGmt, TDateTime dateTime) {
  static constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const TDateTimeParts p = DecodeDateTime(dateTime);
  // Day 0, 30 December 1899, was a Saturday.
  const long day = static_cast<long>(std::floor(dateTime));
  const int weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);
  return Format("%s, %d %s %d %s %s", kDayNames[weekday], p.Day, kMonthNames[p.Month - 1], p.Year,
                Format("%02d:%02d:%02d", p.Hour, p.Minute, p.Second).c_str(),
                FormatZoneOffset(useGmt, LocalUtcOffset()).c_str());
}

TInternetDate ReadInternetDate(std::string_view text) {
  std::string rest(text);
  const TDateTime written = ScanDateTime(rest);
  return {written - ParseZone(rest), written != 0};
}

TDateTime TInternetDate::Local() const {
  // A date that could not be read has no instant of its own: it takes the
  // offset of now.
  return Utc + (Read ? LocalUtcOffset(Utc) : LocalUtcOffset());
}

TDateTime ParseInternetDate(std::string_view text) { return ReadInternetDate(text).Local(); }

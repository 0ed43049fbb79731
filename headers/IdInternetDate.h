#pragma once
// Internet dates in header values: the RFC 822 form ("Sun, 06 Nov 1994
// 08:49:37 +0800"), the dashed RFC 850 form ("Sunday, 06-Nov-94 08:49:37 GMT")
// and the asctime form ("Sun Nov  6 08:49:37 1994"). The reader is forgiving:
// it never raises on a malformed date.
#include <string>
#include <string_view>

#include "headers/IdClasses.h"

// The date of a Date header in local time: the written date-time, taken to
// UTC with its zone (see ParseZone), then to local time with the offset in
// effect at that instant. A date that cannot
// be read counts as 0 (30 December 1899) before the zone step and then takes
// the current local offset, as does the empty text.
// Raises only EIdFailedToRetreiveTimeZoneInfo (see platform/IdTimeZone.h).
TDateTime ParseInternetDate(std::string_view text);

// A Date header value read once, for callers that need more than the local
// date: the instant it names and whether a date-time could be read at all.
struct TInternetDate {
  TDateTime Utc = 0;  // the written date-time taken to UTC with its zone
  bool Read = false;  // false: no date or time could be read (Utc is then -zone)
  // The local date-time, as ParseInternetDate gives it (the current offset
  // for a date that could not be read).
  TDateTime Local() const;
};
TInternetDate ReadInternetDate(std::string_view text);

// Reads weekday, day, month, year and time from the front of text and returns
// the date-time as written, without any zone. On return text holds what was
// not read (normally the zone). Day and month may come in either order,
// separated by blanks or by "-"; a two-digit year below 80 is in the 2000s,
// 80 to 99 in the 1900s; when the token after the month is no year (the
// asctime form), the year is read from the token after the time. Never
// raises: returns 0 when the date or the time is invalid, and text then holds
// what was left at that point.
TDateTime ScanDateTime(std::string& text);

// A numeric zone: a sign and four digits hhmm (hours 0..23, minutes 0..59)
// as a signed fraction of a day, within the first five characters of the
// trimmed text; a sign and three digits are hmm ("-600" is -0600); 0 for
// anything else, zone names included. Never raises.
TDateTime ParseZoneOffset(std::string_view text);

// The zone after a date-time: numeric ("+hhmm"/"-hhmm", as ParseZoneOffset
// reads it), or a name: UT, UTC, GMT and Z are UTC; the North American names
// of RFC 822 (EST, EDT, CST, CDT, MST, MDT, PST, PDT) and AST, ADT, NST, NDT,
// AKST, AKDT, HST, HDT have their offsets; any other name, the military
// letters included (RFC 1123: their signs were defined backwards and cannot
// be trusted), counts as UTC. Letter case is ignored; a comment after the
// zone ("(PDT)") is ignored. Never raises.
TDateTime ParseZone(std::string_view text);

// The writer of dates for header lines: "Sun, 6 Nov 1994 08:49:37 +0800",
// the date-time written as it is (no conversion), followed by
// FormatZoneOffset(useGmt, LocalUtcOffset()).
std::string FormatInternetDate(bool useGmt, TDateTime dateTime);

// "GMT" when useGmt is set and offset is exactly 0; otherwise the sign ("+"
// for 0 or more) and the hours and minutes of the offset, "+0800", "-0330".
std::string FormatZoneOffset(bool useGmt, TDateTime offset);

// 1..7 for "SUN".."SAT" and 1..12 for "JAN".."DEC" (any letter case; the whole
// text must be the three letters); 0 for anything else.
int WeekdayNumber(std::string_view text);
int MonthNumber(std::string_view text);

#pragma once
// The rows of the list command, and their three forms: text lines, a JSON
// array, tab-separated lines.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct TListedRowFields;

// One message as the window's list shows it; texts in UTF-8.
struct TListRow {
  int Number = 0;
  int Size = -1;            // octets from LIST n; -1 when unknown
  std::string Time;         // time of day of the Date, "HH:MM:SS"
  std::string DateTime;     // local date and time, "2026-12-16 09:15"; empty without a readable Date
  std::string IsoDate;      // the same as "2026-12-16T09:15:00"
  std::string From;         // the sender text, its name decoded
  std::string Subject;      // every encoded word decoded
  std::string FromRaw;      // the header values as received
  std::string SubjectRaw;
};

// One message for tools: every encoded word decoded, Date as Unix seconds.
struct TTsvRow {
  int Number = 0;
  int Size = -1;
  std::optional<std::int64_t> DateEpoch;
  std::string FromName, FromAddress, Subject;  // UTF-8
};

// The row of a listed message, from its fields (ListedRowFieldsOf its
// header, or as the store kept them); the date in local time. Never throws.
TListRow ListRowOf(int number, int size, TListedRowFields fields);
// The same for tools. Never throws.
TTsvRow TsvRowOf(int number, int size, TListedRowFields fields);

// "  1     4172  2026-12-16 09:15  Chen Mei-Ling <meiling@example.tw>  subject",
// one line.
void WriteListLine(std::ostream& out, const TListRow& row);
// number, size, time, from, subject; date (ISO 8601 or null), from_raw,
// subject_raw.
nlohmann::json ListRowJson(const TListRow& row);
// n TAB size TAB epoch TAB name TAB address TAB subject; tabs, CR and LF
// inside the values become blanks.
void WriteTsvLine(std::ostream& out, const TTsvRow& row);

#pragma once
// The rows of the list command, and their three forms: text lines, a JSON
// array, tab-separated lines.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class TIdMessage;

// One message as the window's list shows it; texts in UTF-8.
struct TListRow {
  int Number = 0;
  int Size = -1;            // octets from LIST n; -1 when unknown
  std::string Time;         // time of day of the Date, "HH:MM:SS"
  std::string From;         // the sender text
  std::string Subject;      // Big5 Base64 words decoded
};

// One message for tools: every encoded word decoded, Date as Unix seconds.
struct TTsvRow {
  int Number = 0;
  int Size = -1;
  std::optional<std::int64_t> DateEpoch;
  std::string FromName, FromAddress, Subject;  // UTF-8
};

// The row of a message read by TOP n 0. Raises EIdException "Uneven size in
// DecodeToStream." for a Big5 word whose payload is not a multiple of 4 long,
// as the window's list does.
TListRow ListRowOf(int number, int size, const TIdMessage& message);
// ListRowOf, or when that fails the row with the subject as it came (Big5
// words undecoded); error then gets the failure's text unless it holds one.
TListRow ListRowReporting(int number, int size, const TIdMessage& message, std::string& error);
// The row from the message's raw header lines (Subject, From, Date). Never throws.
TTsvRow TsvRowOf(int number, int size, const TIdMessage& message);

// "  1   4172  09:15:00  Chen Mei-Ling <meiling@example.tw>  subject", one line.
void WriteListLine(std::ostream& out, const TListRow& row);
nlohmann::json ListRowJson(const TListRow& row);
// n TAB size TAB epoch TAB name TAB address TAB subject; tabs, CR and LF
// inside the values become blanks.
void WriteTsvLine(std::ostream& out, const TTsvRow& row);

#include "app/cli/MailboxList.h"

#include <algorithm>

#include "app/common/TerminalText.h"

#include "app/common/DisplayText.h"
#include "app/common/HeaderText.h"
#include "app/common/ListedRowFields.h"
#include "headers/IdDateTime.h"
#include "headers/IdGlobal.h"

namespace {

bool IsTabOrLineEnd(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// A field of a row: tabs and line ends become blanks (they would break the
// row), every other steering character a visible escape.
std::string Flat(std::string_view text) {
  if (std::none_of(text.begin(), text.end(), IsTabOrLineEnd)) return TerminalText(text);
  std::string blanked(text);
  std::replace_if(blanked.begin(), blanked.end(), IsTabOrLineEnd, ' ');
  return TerminalText(blanked);
}

// value as printf's "%*d" writes it: blanks in front up to width.
void AppendRightAligned(std::string& out, int value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), ' ');
  out += digits;
}

}  // namespace

TListRow ListRowOf(int number, int size, TListedRowFields fields) {
  TRowFields& texts = fields.Texts;
  TListRow row;
  row.Number = number;
  row.Size = size;
  row.Subject = std::move(texts.Subject);
  row.From = texts.Sender.Text();
  row.SubjectRaw = std::move(texts.SubjectRaw);
  row.FromRaw = std::move(texts.FromRaw);
  const TDateTime date = fields.Date.Local();
  row.Time = TimeOfDayText(date);
  // Without a readable Date the value is the local offset past day 0, not
  // a date to show (in UTC it is 0, which shows as none).
  if (!fields.Date.Read) return row;
  row.DateTime = DateTimeText(date);
  row.IsoDate = IsoDateTime(date);
  return row;
}

TTsvRow TsvRowOf(int number, int size, TListedRowFields fields) {
  TRowFields& texts = fields.Texts;
  TTsvRow row;
  row.Number = number;
  row.Size = size;
  row.DateEpoch = EpochOf(fields.Date);
  row.FromName = std::move(texts.Sender.Name);
  row.FromAddress = std::move(texts.Sender.Address);
  row.Subject = std::move(texts.Subject);
  return row;
}

void WriteListLine(std::ostream& out, const TListRow& row) {
  std::string line;
  AppendRightAligned(line, row.Number, 3);
  line += ' ';
  AppendRightAligned(line, row.Size, 8);
  line += "  ";
  line += row.DateTime.empty() ? std::string(16, ' ') : row.DateTime;
  line += "  " + Flat(row.From) + "  " + Flat(row.Subject) + "\n";
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

nlohmann::json ListRowJson(const TListRow& row) {
  return {{"number", row.Number},
          {"size", row.Size},
          {"time", row.Time},
          {"date", row.IsoDate.empty() ? nlohmann::json() : nlohmann::json(row.IsoDate)},
          {"from", row.From},
          {"subject", row.Subject},
          {"from_raw", row.FromRaw},
          {"subject_raw", row.SubjectRaw}};
}

void WriteTsvLine(std::ostream& out, const TTsvRow& row) {
  // Made whole, then written at once: a listing writes thousands.
  std::string line = std::to_string(row.Number) + '\t' + std::to_string(row.Size) + '\t';
  if (row.DateEpoch) line += std::to_string(*row.DateEpoch);
  for (const std::string* field : {&row.FromName, &row.FromAddress, &row.Subject}) {
    line += '\t';
    line += Flat(*field);
  }
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

#include "app/cli/MailboxList.h"

#include "app/common/TerminalText.h"

#include "app/common/DisplayText.h"
#include "app/common/HeaderText.h"
#include "app/common/ListedRowFields.h"
#include "headers/IdDateTime.h"
#include "headers/IdGlobal.h"

namespace {

// A field of a row: tabs and line ends become blanks (they would break the
// row), every other steering character a visible escape.
std::string Flat(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return TerminalText(text);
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
  const std::string date = row.DateTime.empty() ? std::string(16, ' ') : row.DateTime;
  out << Format("%3d %8d  ", row.Number, row.Size) << date << "  " << Flat(row.From) << "  " << Flat(row.Subject)
      << "\n";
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
  const std::string epoch = row.DateEpoch ? std::to_string(*row.DateEpoch) : std::string();
  out << row.Number << '\t' << row.Size << '\t' << epoch << '\t' << Flat(row.FromName) << '\t'
      << Flat(row.FromAddress) << '\t' << Flat(row.Subject) << '\n';
}

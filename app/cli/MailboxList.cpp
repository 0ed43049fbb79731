#include "app/cli/MailboxList.h"

#include "app/cli/HeaderText.h"
#include "app/common/Big5Subject.h"
#include "platform/IdCharset.h"
#include "headers/IdDateTime.h"
#include "headers/IdEMailAddress.h"
#include "headers/IdGlobal.h"
#include "message/IdMessage.h"

namespace {

std::string Flat(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

// The From header parsed as header processing parses it, but before any
// encoded word is decoded, so every charset can be decoded to UTF-8 here.
TIdEMailAddressItem RawSender(const TIdMessage& message) {
  TIdEMailAddressItem sender;
  try {
    sender.SetText(message.RawHeaders.HeaderValue("From"));
  } catch (const std::exception&) {
    // "@ Outside address": keep what was parsed, as header processing does.
  }
  return sender;
}

}  // namespace

TListRow ListRowOf(int number, int size, const TIdMessage& message) {
  TListRow row;
  row.Number = number;
  row.Size = size;
  row.Subject = Big5ToUtf8(DecodeBig5Base64Words(message.Subject, [] {}));
  row.From = Big5ToUtf8(message.From.Text());
  row.Time = TimeOfDayText(message.Date);
  return row;
}

TTsvRow TsvRowOf(int number, int size, const TIdMessage& message) {
  TTsvRow row;
  row.Number = number;
  row.Size = size;
  row.DateEpoch = DateEpoch(message.RawHeaders.HeaderValue("Date"));
  const TIdEMailAddressItem sender = RawSender(message);
  row.FromName = DecodeHeaderToUtf8(sender.Name);
  row.FromAddress = DecodeHeaderToUtf8(sender.Address);
  row.Subject = DecodeHeaderToUtf8(message.RawHeaders.HeaderValue("Subject"));
  return row;
}

void WriteListLine(std::ostream& out, const TListRow& row) {
  out << Format("%3d %8d  ", row.Number, row.Size) << row.Time << "  " << Flat(row.From) << "  " << Flat(row.Subject)
      << "\n";
}

nlohmann::json ListRowJson(const TListRow& row) {
  return {{"number", row.Number}, {"size", row.Size}, {"time", row.Time}, {"from", row.From}, {"subject", row.Subject}};
}

void WriteTsvLine(std::ostream& out, const TTsvRow& row) {
  const std::string epoch = row.DateEpoch ? std::to_string(*row.DateEpoch) : std::string();
  out << row.Number << '\t' << row.Size << '\t' << epoch << '\t' << Flat(row.FromName) << '\t'
      << Flat(row.FromAddress) << '\t' << Flat(row.Subject) << '\n';
}

/*
 * Turns the list-row fields of a message header into one byte string for the store's index, and
 * back again. KeptRowFields writes a form byte, then the fallback charset and five texts, then a
 * date flag byte and the UTC double's raw bytes. ReadKept walks the same layout with TKeptReader
 * and refuses the value if the form or charset differs, a read runs short, or bytes are left over.
 * RowFieldsFromKept copies the resulting views into owned strings, and RowFieldsOfRow parses the
 * header again when that fails.
 */
#include "app/common/ListedRowFields.h"

#include <cstdint>
#include <cstring>

#include "message/IdMessage.h"

namespace {

// The form's first byte: fields of another form are never read as these.
constexpr char kForm = '\x01';

// Each text gets a 4-byte length, lowest byte first, before its bytes; a size of 300 is written as
// 0x2C 0x01 0x00 0x00.
void PutText(std::string& out, std::string_view text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((size >> shift) & 0xff);
  out += text;
}

// Reads the kept form front to back; every read checks what is left, so a
// damaged value is refused, never read past its end.
class TKeptReader {
public:
  explicit TKeptReader(std::string_view kept) : rest_(kept) {}

  bool Byte(char& value) {
    if (rest_.empty()) return false;
    value = rest_[0];
    rest_.remove_prefix(1);
    return true;
  }
  bool Text(std::string_view& value) {
    if (rest_.size() < 4) return false;
    std::uint32_t size = 0;
    // Rebuilds the length lowest byte first, the order PutText writes it in.
    for (int i = 0; i < 4; ++i) size |= std::uint32_t{static_cast<unsigned char>(rest_[i])} << (8 * i);
    rest_.remove_prefix(4);
    // A length larger than what remains, as in a damaged value, is refused here rather than read
    // past the end.
    if (rest_.size() < size) return false;
    value = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return true;
  }
  bool Double(double& value) {
    if (rest_.size() < sizeof value) return false;
    // Copies the bytes just as KeptRowFields copied them out, with no change of byte order.
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

private:
  std::string_view rest_;
};

// The kept values as views into kept, when it is whole and of this form and
// charset.
struct TKeptViews {
  std::string_view SubjectRaw, FromRaw, Subject, SenderName, SenderAddress;
  bool DateRead = false;
  double DateUtc = 0;
};

bool ReadKept(std::string_view kept, std::string_view fallbackCharset, TKeptViews& views) {
  TKeptReader reader(kept);
  char form = 0, read = 0;
  std::string_view charset;
  // A value kept under another fallback charset is refused, so the fields are made again under the
  // current one.
  if (!reader.Byte(form) || form != kForm || !reader.Text(charset) || charset != fallbackCharset) return false;
  if (!reader.Text(views.SubjectRaw) || !reader.Text(views.FromRaw) || !reader.Text(views.Subject) ||
      !reader.Text(views.SenderName) || !reader.Text(views.SenderAddress))
    return false;
  // Bytes left over after the date also mean a different or damaged layout.
  if (!reader.Byte(read) || !reader.Double(views.DateUtc) || !reader.AtEnd()) return false;
  views.DateRead = read != 0;
  return true;
}

}  // namespace

TListedRowFields ListedRowFieldsOf(const TIdMessage& header, std::string_view fallbackCharset) {
  return {RowFieldsOf(header, fallbackCharset), ReadInternetDate(header.RawHeaders.HeaderValue("Date"))};
}

std::string KeptRowFields(const TListedRowFields& fields, std::string_view fallbackCharset) {
  const TRowFields& texts = fields.Texts;
  std::string kept(1, kForm);
  kept.reserve(64 + fallbackCharset.size() + texts.SubjectRaw.size() + texts.FromRaw.size() +
               texts.Subject.size() + texts.Sender.Name.size() + texts.Sender.Address.size());
  for (std::string_view text : {fallbackCharset, std::string_view(texts.SubjectRaw), std::string_view(texts.FromRaw),
                                std::string_view(texts.Subject), std::string_view(texts.Sender.Name),
                                std::string_view(texts.Sender.Address)})
    PutText(kept, text);
  // One flag byte for whether the Date was read, then the double, in the order ReadKept reads
  // them.
  kept += fields.Date.Read ? '\x01' : '\x00';
  char utc[sizeof fields.Date.Utc];
  std::memcpy(utc, &fields.Date.Utc, sizeof utc);
  kept.append(utc, sizeof utc);
  return kept;
}

std::optional<TListedRowFields> RowFieldsFromKept(std::string_view kept, std::string_view fallbackCharset) {
  TKeptViews views;
  if (!ReadKept(kept, fallbackCharset, views)) return std::nullopt;
  TListedRowFields fields;
  fields.Texts.SubjectRaw = views.SubjectRaw;
  fields.Texts.FromRaw = views.FromRaw;
  fields.Texts.Subject = views.Subject;
  fields.Texts.Sender = {std::string(views.SenderName), std::string(views.SenderAddress)};
  fields.Date = {views.DateUtc, views.DateRead};
  return fields;
}

TListedRowFields RowFieldsOfRow(const TIdMessage& header, std::string_view kept) {
  // Reads the kept value under the default FallbackCharset(), so a value kept under another
  // charset falls through to parsing the header.
  if (std::optional<TListedRowFields> fields = RowFieldsFromKept(kept)) return std::move(*fields);
  return ListedRowFieldsOf(header);
}

TIdRowFieldsKeeper ListedRowFieldsKeeper() {
  const std::string charset(FallbackCharset());
  // The first function makes a kept value from a header, and the second tells whether a kept value
  // is still readable. Both use the charset captured when the keeper was built.
  return {[charset](const TIdMessage& header) { return KeptRowFields(ListedRowFieldsOf(header, charset), charset); },
          [charset](std::string_view kept) {
            TKeptViews views;
            return ReadKept(kept, charset, views);
          }};
}

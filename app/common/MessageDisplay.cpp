#include "app/common/MessageDisplay.h"

#include "app/common/HeaderText.h"
#include "app/common/TextPartReader.h"
#include "headers/IdEMailAddress.h"
#include "headers/IdGlobal.h"
#include "message/IdMessage.h"

namespace {

std::string RawHeaderOr(const TIdMessage& message, std::string_view name, const std::string& field) {
  if (message.RawHeaders.FindHeader(name) < 0) return field;
  return message.RawHeaders.HeaderValue(name);
}

bool IsMultipart(std::string_view contentType) { return MediaType(contentType).rfind("multipart/", 0) == 0; }

}  // namespace

// A part without a Content-Type of its own is the body of a single-part
// message (it has the message's type) or a part of a multipart body (RFC
// 2046: text/plain).
std::string EffectiveContentType(const TIdMessage& message, const TIdText& part) {
  const std::string own = part.ContentType();
  if (!own.empty()) return own;
  if (!message.ContentType.empty() && !IsMultipart(message.ContentType)) return message.ContentType;
  return {};
}

namespace {

std::vector<std::string> LinesToUtf8(const TStrings& lines, std::string_view charset, std::string_view fallback) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(lines.Count()));
  for (const std::string& line : lines) out.push_back(TextToUtf8(line, charset, fallback));
  return out;
}

}  // namespace

std::string TSenderText::Text() const {
  if (Name.empty() || Name == Address) return Address;
  if (Address.empty()) return Name;
  return Name + " <" + Address + ">";
}

std::string RawSubject(const TIdMessage& message) { return RawHeaderOr(message, "Subject", message.Subject); }

std::string RawFrom(const TIdMessage& message) { return RawHeaderOr(message, "From", message.From.Text()); }

std::string SubjectText(const TIdMessage& message, std::string_view fallbackCharset) {
  return DecodeHeaderToUtf8(RawSubject(message), fallbackCharset);
}

namespace {

TSenderText DecodedSender(const TIdEMailAddressItem& item, std::string_view fallbackCharset) {
  return {DecodeHeaderToUtf8(item.Name, fallbackCharset), DecodeHeaderToUtf8(item.Address, fallbackCharset)};
}

// Parsed as header processing parses From, but before any encoded word is
// decoded, so that every charset can be decoded here.
void RawSenders(const TIdMessage& message, TIdEMailAddressItem& first, TIdEMailAddressList& more) {
  try {
    SplitMailboxes(RawFrom(message), first, more);
  } catch (const std::exception&) {
    // "@ Outside address": keep what was parsed, as header processing does.
  }
}

}  // namespace

TSenderText SenderOf(const TIdMessage& message, std::string_view fallbackCharset) {
  TIdEMailAddressItem first;
  TIdEMailAddressList more;
  RawSenders(message, first, more);
  return DecodedSender(first, fallbackCharset);
}

std::string SendersText(const TIdMessage& message, std::string_view fallbackCharset) {
  TIdEMailAddressItem first;
  TIdEMailAddressList more;
  RawSenders(message, first, more);
  std::string text = DecodedSender(first, fallbackCharset).Text();
  for (int i = 0; i < more.Count(); ++i) text += ", " + DecodedSender(more[i], fallbackCharset).Text();
  return text;
}

std::vector<std::string> TextPartLines(const TIdMessage& message, const TIdText& part,
                                       std::string_view fallbackCharset) {
  return LinesToUtf8(part.TextLines, CharsetParameter(EffectiveContentType(message, part)), fallbackCharset);
}

const TIdText* ShownTextPart(const TIdMessage& message) {
  const TIdText* plain = nullptr;
  const TIdText* html = nullptr;
  const TIdText* other = nullptr;
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const auto* text = message.Parts.ItemAs<TIdText>(i);
    if (text == nullptr) continue;
    const std::string type = MediaType(EffectiveContentType(message, *text));
    if (type.empty() || type == "text/plain")
      plain = text;
    else if (type == "text/html")
      html = text;
    else if (type.rfind("multipart/", 0) != 0)
      other = text;
  }
  if (plain != nullptr) return plain;
  if (html != nullptr) return html;
  return other;
}

const TIdText* MessageTextFile(const TIdMessage& message) {
  const TIdText* shown = ShownTextPart(message);
  return shown != nullptr && !shown->SavedFilePath.empty() ? shown : nullptr;
}

void ForEachTextRun(const TIdMessage& message, const TIdText& part,
                    const std::function<void(std::string_view utf8)>& visit, std::string_view fallbackCharset) {
  TTextPartReader reader(message, part, fallbackCharset);
  std::string run;
  TTextLinePiece piece;
  while (reader.Next(piece)) {
    run += piece.Text;
    if (!piece.LineGoesOn) run += '\n';
    if (run.size() >= kTextLinePieceBytes) {
      visit(run);
      run.clear();
    }
  }
  if (!run.empty()) visit(run);
}

std::vector<std::string> MessageTextLines(const TIdMessage& message, std::string_view fallbackCharset) {
  std::vector<std::string> lines;
  TTextPartReader reader(message, fallbackCharset);
  TTextLinePiece piece;
  bool goesOn = false;
  while (reader.Next(piece)) {
    if (goesOn) lines.back() += piece.Text;
    else lines.push_back(std::move(piece.Text));
    goesOn = piece.LineGoesOn;
  }
  return lines;
}

std::string AttachmentNameText(const TIdAttachment& attachment, std::string_view fallbackCharset) {
  // Reception gives the name in UTF-8 where the message says its charset.
  if (!attachment.SuggestedNameUtf8.empty()) return attachment.SuggestedNameUtf8;
  return DecodeHeaderToUtf8(attachment.SuggestedName, fallbackCharset);
}

#include "app/common/MessageDisplay.h"

#include <algorithm>
#include <cstdint>

#include "app/common/HeaderText.h"
#include "app/common/TextPartReader.h"
#include "headers/IdEMailAddress.h"
#include "headers/IdGlobal.h"
#include "headers/IdHeaderParameters.h"
#include "message/IdMessage.h"
#include "platform/IdCharset.h"

namespace {

std::string RawHeaderOr(const TIdMessage& message, std::string_view name, const std::string& field) {
  const int index = message.RawHeaders.FindHeader(name);
  return index < 0 ? field : message.RawHeaders.HeaderValueAt(index);
}

bool IsMultipart(std::string_view contentType) { return MediaType(contentType).starts_with("multipart/"); }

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

// A text in a wide charset converted whole: the lines as reception cut them
// (at each CR or LF byte) put back together with LF, converted, and cut
// into lines again. Text that ends inside a code unit lost its last byte,
// the LF of a final line end ("\0\n" in UTF-16BE): it is put back.
std::vector<std::string> WideLinesToUtf8(const TStrings& lines, std::string_view charset,
                                         std::string_view fallback) {
  std::string bytes;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) bytes += '\n';
    bytes += lines[i];
  }
  if (bytes.size() % static_cast<std::size_t>(CodeUnitBytes(charset)) != 0) bytes += '\n';
  TStrings converted;
  converted.SetLines(TextToUtf8(bytes, charset, fallback));
  return converted.Lines();
}

}  // namespace

std::string TSenderText::Text() const {
  if (Name.empty() || Name == Address) return Address;
  if (Address.empty()) return Name;
  return Name + " <" + Address + ">";
}

std::string RawSubject(const TIdMessage& message) { return RawHeaderOr(message, "Subject", message.Subject); }

std::string RawFrom(const TIdMessage& message) { return RawHeaderOr(message, "From", message.From.Text()); }

namespace {

bool IsUsableHeaderCharset(std::string_view charset) {
  return !charset.empty() && !SameText(charset, "us-ascii") && !IconvCharsetName(charset).empty();
}

}  // namespace

std::string HeaderCharset(const TIdMessage& message, std::string_view fallbackCharset) {
  if (std::string charset = CharsetOf(message.ContentType); IsUsableHeaderCharset(charset)) return charset;
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const auto* text = message.Parts.ItemAs<TIdText>(i);
    if (text == nullptr) continue;
    if (std::string charset = CharsetOf(text->ContentType()); IsUsableHeaderCharset(charset)) return charset;
  }
  return std::string(fallbackCharset);
}

std::string SubjectText(const TIdMessage& message, std::string_view fallbackCharset) {
  return DecodeHeaderToUtf8(RawSubject(message), HeaderCharset(message, fallbackCharset));
}

namespace {

TSenderText DecodedSender(const TIdEMailAddressItem& item, std::string_view fallbackCharset) {
  return {DecodeHeaderToUtf8(item.Name, fallbackCharset), DecodeHeaderToUtf8(item.Address, fallbackCharset)};
}

// Parsed as header processing parses From, but before any encoded word is
// decoded, so that every charset can be decoded here.
void RawSenders(std::string_view rawFrom, TIdEMailAddressItem& first, TIdEMailAddressList& more) {
  try {
    SplitMailboxes(rawFrom, first, more);
  } catch (const std::exception&) {
    // "@ Outside address": keep what was parsed, as header processing does.
  }
}

// The first mailbox of a raw From value, decoded in charset.
TSenderText FirstSender(std::string_view rawFrom, std::string_view charset) {
  TIdEMailAddressItem first;
  TIdEMailAddressList more;
  RawSenders(rawFrom, first, more);
  return DecodedSender(first, charset);
}

}  // namespace

TSenderText SenderOf(const TIdMessage& message, std::string_view fallbackCharset) {
  return FirstSender(RawFrom(message), HeaderCharset(message, fallbackCharset));
}

TRowFields RowFieldsOf(const TIdMessage& message, std::string_view fallbackCharset) {
  TRowFields fields;
  const std::string charset = HeaderCharset(message, fallbackCharset);
  fields.SubjectRaw = RawSubject(message);
  fields.FromRaw = RawFrom(message);
  fields.Subject = DecodeHeaderToUtf8(fields.SubjectRaw, charset);
  fields.Sender = FirstSender(fields.FromRaw, charset);
  return fields;
}

std::string SendersText(const TIdMessage& message, std::string_view fallbackCharset) {
  TIdEMailAddressItem first;
  TIdEMailAddressList more;
  RawSenders(RawFrom(message), first, more);
  const std::string charset = HeaderCharset(message, fallbackCharset);
  std::string text = DecodedSender(first, charset).Text();
  for (int i = 0; i < more.Count(); ++i) text += ", " + DecodedSender(more[i], charset).Text();
  return text;
}

std::vector<std::string> TextPartLines(const TIdMessage& message, const TIdText& part,
                                       std::string_view fallbackCharset) {
  const std::string charset = CharsetOf(EffectiveContentType(message, part));
  return CodeUnitBytes(charset) > 1 ? WideLinesToUtf8(part.TextLines, charset, fallbackCharset)
                                : LinesToUtf8(part.TextLines, charset, fallbackCharset);
}

namespace {

bool HasVisibleText(const TStrings& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return !Trim(line).empty(); });
}

bool HasVisibleText(std::string_view bytes) { return bytes.find_first_not_of(" \t\r\n") != std::string_view::npos; }

// How well the reader shows a text, for choosing among alternatives.
enum TTextRank { trNone, trOther, trHtml, trPlain };

TTextRank RankOf(const TShownText& text) {
  const std::string type = MediaType(text.ContentType);
  if (type.empty() || type == "text/plain") return trPlain;
  return type == "text/html" ? trHtml : trOther;
}

// Walks the tree of parts reception recorded (TIdMessagePart::ParentPart).
class TShownTextCollector {
public:
  explicit TShownTextCollector(const TIdMessage& message) : message_(message), children_(message.Parts.Count()) {
    for (int i = 0; i < message.Parts.Count(); ++i) {
      const int parent = message.Parts[i].ParentPart;
      if (parent >= 0 && parent < i && IsContainer(message.Parts[parent]))
        children_[static_cast<std::size_t>(parent)].push_back(i);
      else
        top_.push_back(i);
    }
  }

  std::vector<TShownText> Collect() {
    std::vector<TShownText> shown;
    const bool multipart = IsMultipart(message_.ContentType);
    // The body's lines outside any part are its text in a single-part
    // message, in a multipart none of whose parts came (its boundary never
    // appears), and past the reader's limits (the lines after the last part
    // it took); else they are a preamble or an epilogue.
    bodyIsText_ = !multipart || message_.LimitReached || OnlyBodyTextCame();
    const bool bodyLast = multipart && message_.LimitReached;
    if (bodyIsText_ && !bodyLast) ShowBody(shown);
    Children(top_, multipart ? MediaType(message_.ContentType) : std::string(), shown);
    if (bodyLast) ShowBody(shown);
    return shown;
  }

private:
  static bool IsContainer(const TIdMessagePart& part) { return IsMultipart(part.ContentType()); }

  void Children(const std::vector<int>& parts, const std::string& multipartType, std::vector<TShownText>& shown) {
    if (multipartType != "multipart/alternative") {
      for (const int part : parts) Part(part, shown);
      return;
    }
    // The alternatives come in increasing faithfulness (RFC 2046, section
    // 5.1.4); the reader takes the last of those it shows best.
    std::vector<TShownText> best;
    TTextRank bestRank = trNone;
    for (const int part : parts) {
      std::vector<TShownText> alternative;
      Part(part, alternative);
      TTextRank rank = trNone;
      for (const TShownText& text : alternative) rank = std::max(rank, RankOf(text));
      if (rank != trNone && rank >= bestRank) {
        best = std::move(alternative);
        bestRank = rank;
      }
    }
    for (TShownText& text : best) shown.push_back(std::move(text));
  }

  void Part(int index, std::vector<TShownText>& shown) {
    const TIdMessagePart& part = message_.Parts[index];
    const auto* text = dynamic_cast<const TIdText*>(&part);
    if (text != nullptr && IsBodyText(*text)) {
      if (bodyIsText_) ShowText(*text, shown);
      return;
    }
    if (IsContainer(part)) {
      const std::vector<int>& children = children_[static_cast<std::size_t>(index)];
      // Its own lines are the nested multipart's preamble; they are its
      // text when none of its parts came (its boundary never appears, or it
      // lies past the nesting limit and holds the levels inside it).
      if (children.empty() && text != nullptr)
        ShowText(*text, shown);
      else
        Children(children, MediaType(part.ContentType()), shown);
      return;
    }
    if (text != nullptr) {
      ShowText(*text, shown);
      return;
    }
    if (const auto* attachment = dynamic_cast<const TIdAttachment*>(&part); attachment && IsInlineText(*attachment)) {
      if (attachment->InFile()) {
        if (attachment->ContentSize() > 0)
          shown.push_back({attachment, nullptr, {}, attachment->SavedFilePath, attachment->ContentType()});
      } else if (HasVisibleText(attachment->Content)) {
        shown.push_back({attachment, nullptr, attachment->Content, {}, attachment->ContentType()});
      }
    }
  }

  void ShowBody(std::vector<TShownText>& shown) const {
    if (HasVisibleText(message_.Body)) shown.push_back({nullptr, &message_.Body, {}, {}, message_.ContentType});
  }

  void ShowText(const TIdText& text, std::vector<TShownText>& shown) const {
    TShownText entry{&text, nullptr, {}, text.SavedFilePath, EffectiveContentType(message_, text)};
    if (text.SavedFilePath.empty()) {
      if (!HasVisibleText(text.TextLines)) return;
      entry.Lines = &text.TextLines;
    }
    shown.push_back(std::move(entry));
  }

  // Body lines outside any part that grew too long to be held, moved to a
  // file: a text of the message's own body, not one of its parts.
  static bool IsBodyText(const TIdText& text) { return text.BodyOutsideParts; }

  bool OnlyBodyTextCame() const {
    for (int i = 0; i < message_.Parts.Count(); ++i) {
      const auto* text = message_.Parts.ItemAs<TIdText>(i);
      if (text == nullptr || !IsBodyText(*text)) return false;
    }
    return true;
  }

  // A named plain or HTML text that its sender did not mark as an
  // attachment: mail clients show it in the message and offer it to save.
  static bool IsInlineText(const TIdAttachment& attachment) {
    const std::string type = MediaType(attachment.ContentType());
    const std::string disposition = attachment.ContentDisposition();
    const std::string dispositionType = Smalls(Trim(std::string_view(disposition).substr(0, disposition.find(';'))));
    return (type == "text/plain" || type == "text/html") && dispositionType != "attachment";
  }

  const TIdMessage& message_;
  std::vector<std::vector<int>> children_;
  std::vector<int> top_;
  bool bodyIsText_ = false;
};

}  // namespace

std::vector<TShownText> ShownTexts(const TIdMessage& message) { return TShownTextCollector(message).Collect(); }

bool MessageTextInFile(const TIdMessage& message) {
  for (const TShownText& text : ShownTexts(message))
    if (!text.FilePath.empty()) return true;
  return false;
}

namespace {

// The lines a reader hands over, as runs of whole lines ended by LF (a line
// longer than a piece in several runs), a run at most about a piece long.
void VisitRuns(TTextPartReader& reader, const std::function<void(std::string_view utf8)>& visit) {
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

}  // namespace

void ForEachMessageTextRun(const TIdMessage& message, const std::function<void(std::string_view utf8)>& visit,
                           std::string_view fallbackCharset) {
  TTextPartReader reader(message, fallbackCharset);
  VisitRuns(reader, visit);
}

void ForEachTextRun(const TIdMessage& message, const TIdText& part,
                    const std::function<void(std::string_view utf8)>& visit, std::string_view fallbackCharset) {
  TTextPartReader reader(message, part, fallbackCharset);
  VisitRuns(reader, visit);
}

std::vector<std::string> MessageTextLines(const TIdMessage& message, std::string_view fallbackCharset) {
  std::vector<std::string> lines;
  TTextPartReader reader(message, fallbackCharset);
  TTextLinePiece piece;
  bool goesOn = false;
  while (reader.Next(piece)) {
    if (goesOn)
      lines.back() += piece.Text;
    else
      lines.push_back(std::move(piece.Text));
    goesOn = piece.LineGoesOn;
  }
  return lines;
}

std::string AttachmentNameText(const TIdAttachment& attachment, std::string_view fallbackCharset) {
  // Reception gives the name in UTF-8 where the message says its charset.
  if (!attachment.SuggestedNameUtf8.empty()) return attachment.SuggestedNameUtf8;
  return DecodeHeaderToUtf8(attachment.SuggestedName, fallbackCharset);
}

#include "app/common/MessageDisplay.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "app/common/HeaderText.h"
#include "app/common/HtmlText.h"
#include "headers/IdEMailAddress.h"
#include "headers/IdGlobal.h"
#include "headers/IdHeaderParameters.h"
#include "message/IdMessage.h"
#include "message/IdTextSpill.h"
#include "platform/IdCharset.h"

namespace {

std::string RawHeaderOr(const TIdMessage& message, std::string_view name, const std::string& field) {
  if (message.RawHeaders.FindHeader(name) < 0) return field;
  return message.RawHeaders.HeaderValue(name);
}

bool IsMultipart(std::string_view contentType) { return MediaTypeOf(contentType).starts_with("multipart/"); }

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

// Charsets of two or four bytes a character: their line ends are more than
// one byte, so reception's lines are not their lines.
bool IsWideCharset(std::string_view charset) {
  const std::string name = Capitals(charset);
  return name.starts_with("UTF-16") || name.starts_with("UTF-32") || name.starts_with("UCS-2") ||
         name.starts_with("UCS-4") || name.starts_with("UTF16") || name.starts_with("UTF32");
}

// A text in a wide charset converted whole: the lines as reception cut them
// (at each CR or LF byte) put back together with LF, converted, and cut
// into lines again.
std::vector<std::string> WideLinesToUtf8(const TStrings& lines, std::string_view charset,
                                         std::string_view fallback) {
  std::string bytes;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) bytes += '\n';
    bytes += lines[i];
  }
  TStrings converted;
  converted.SetLines(TextToUtf8(bytes, charset, fallback));
  return converted.Lines();
}

std::vector<std::string> HtmlLines(const std::vector<std::string>& lines) {
  std::string html;
  for (const std::string& line : lines) html += line + "\n";
  return HtmlToTextLines(html);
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
  if (std::string charset = CharsetParameter(message.ContentType); IsUsableHeaderCharset(charset)) return charset;
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const auto* text = message.Parts.ItemAs<TIdText>(i);
    if (text == nullptr) continue;
    if (std::string charset = CharsetParameter(text->ContentType()); IsUsableHeaderCharset(charset)) return charset;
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
  return DecodedSender(first, HeaderCharset(message, fallbackCharset));
}

std::string SendersText(const TIdMessage& message, std::string_view fallbackCharset) {
  TIdEMailAddressItem first;
  TIdEMailAddressList more;
  RawSenders(message, first, more);
  const std::string charset = HeaderCharset(message, fallbackCharset);
  std::string text = DecodedSender(first, charset).Text();
  for (int i = 0; i < more.Count(); ++i) text += ", " + DecodedSender(more[i], charset).Text();
  return text;
}

std::vector<std::string> TextPartLines(const TIdMessage& message, const TIdText& part,
                                       std::string_view fallbackCharset) {
  const std::string charset = CharsetParameter(EffectiveContentType(message, part));
  return IsWideCharset(charset) ? WideLinesToUtf8(part.TextLines, charset, fallbackCharset)
                                : LinesToUtf8(part.TextLines, charset, fallbackCharset);
}

namespace {

bool IsHtmlType(std::string_view contentType) { return MediaTypeOf(contentType) == "text/html"; }

bool HasVisibleText(const TStrings& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return !Trim(line).empty(); });
}

std::int64_t FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

// How well the reader shows a text, for choosing among alternatives.
enum TTextRank { trNone, trOther, trHtml, trPlain };

TTextRank RankOf(const TShownText& text) {
  const std::string type = MediaTypeOf(text.ContentType);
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
    if (!multipart || message_.Parts.Count() == 0) {
      // A single-part body; or a multipart body none of whose parts came.
      if (HasVisibleText(message_.Body)) shown.push_back({nullptr, &message_.Body, {}, message_.ContentType});
    }
    Children(top_, multipart ? MediaTypeOf(message_.ContentType) : std::string(), shown);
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
    if (IsContainer(part)) {
      // Its own lines are the nested multipart's preamble.
      Children(children_[static_cast<std::size_t>(index)], MediaTypeOf(part.ContentType()), shown);
      return;
    }
    if (const auto* text = dynamic_cast<const TIdText*>(&part)) {
      TShownText entry{text, nullptr, text->SavedFilePath, EffectiveContentType(message_, *text)};
      if (text->SavedFilePath.empty()) {
        if (!HasVisibleText(text->TextLines)) return;
        entry.Lines = &text->TextLines;
      }
      shown.push_back(std::move(entry));
      return;
    }
    if (const auto* attachment = dynamic_cast<const TIdAttachment*>(&part)) {
      if (IsInlineText(*attachment) && FileBytes(attachment->SavedFilePath) > 0)
        shown.push_back({attachment, nullptr, attachment->SavedFilePath, attachment->ContentType()});
    }
  }

  // A named plain or HTML text that its sender did not mark as an
  // attachment: mail clients show it in the message and offer it to save.
  static bool IsInlineText(const TIdAttachment& attachment) {
    const std::string type = MediaTypeOf(attachment.ContentType());
    const std::string disposition = attachment.ContentDisposition();
    const std::string dispositionType = Smalls(Trim(std::string_view(disposition).substr(0, disposition.find(';'))));
    return (type == "text/plain" || type == "text/html") && dispositionType != "attachment";
  }

  const TIdMessage& message_;
  std::vector<std::vector<int>> children_;
  std::vector<int> top_;
};

// The lines of an in-memory shown text in UTF-8 (an HTML text as its text).
std::vector<std::string> InMemoryLines(const TShownText& text, std::string_view fallbackCharset) {
  const std::string charset = CharsetParameter(text.ContentType);
  std::vector<std::string> lines = IsWideCharset(charset) ? WideLinesToUtf8(*text.Lines, charset, fallbackCharset)
                                                          : LinesToUtf8(*text.Lines, charset, fallbackCharset);
  return IsHtmlType(text.ContentType) ? HtmlLines(lines) : lines;
}

void ReadFileRuns(const std::string& path, std::string_view contentType,
                  const std::function<void(std::string_view utf8)>& visit, std::string_view fallbackCharset) {
  const std::string charset = CharsetParameter(contentType);
  const bool html = IsHtmlType(contentType);
  ReadTextFileLines(path, [&](std::string_view run) {
    const std::string text = TextToUtf8(run, charset, fallbackCharset);
    if (!html) {
      visit(text);
      return;
    }
    std::string lines;
    for (const std::string& line : HtmlToTextLines(text)) lines.append(line).append("\n");
    visit(lines);
  });
}

}  // namespace

std::vector<TShownText> ShownTexts(const TIdMessage& message) { return TShownTextCollector(message).Collect(); }

const TIdText* ShownTextPart(const TIdMessage& message) {
  for (const TShownText& text : ShownTexts(message))
    if (const auto* part = dynamic_cast<const TIdText*>(text.Part)) return part;
  return nullptr;
}

bool MessageTextInFile(const TIdMessage& message) {
  for (const TShownText& text : ShownTexts(message))
    if (text.Lines == nullptr) return true;
  return false;
}

void ForEachShownTextRun(const TShownText& text, const std::function<void(std::string_view utf8)>& visit,
                         std::string_view fallbackCharset) {
  if (text.Lines == nullptr) {
    ReadFileRuns(text.FilePath, text.ContentType, visit, fallbackCharset);
    return;
  }
  std::string run;
  for (const std::string& line : InMemoryLines(text, fallbackCharset)) run.append(line).append("\n");
  if (!run.empty()) visit(run);
}

void ForEachMessageTextRun(const TIdMessage& message, const std::function<void(std::string_view utf8)>& visit,
                           std::string_view fallbackCharset) {
  bool first = true;
  for (const TShownText& text : ShownTexts(message)) {
    if (!first) visit(std::string(kPartSeparator) + "\n");
    first = false;
    ForEachShownTextRun(text, visit, fallbackCharset);
  }
}

void ForEachTextRun(const TIdMessage& message, const TIdText& part,
                    const std::function<void(std::string_view utf8)>& visit, std::string_view fallbackCharset) {
  ReadFileRuns(part.SavedFilePath, EffectiveContentType(message, part), visit, fallbackCharset);
}

std::vector<std::string> MessageTextLines(const TIdMessage& message, std::string_view fallbackCharset) {
  std::vector<std::string> lines;
  bool first = true;
  for (const TShownText& text : ShownTexts(message)) {
    if (!first) lines.emplace_back(kPartSeparator);
    first = false;
    if (text.Lines != nullptr) {
      for (std::string& line : InMemoryLines(text, fallbackCharset)) lines.push_back(std::move(line));
      continue;
    }
    std::string pending;  // a line that comes in several runs
    ForEachShownTextRun(text, [&](std::string_view run) {
      for (std::size_t start = 0; start < run.size();) {
        const std::size_t end = run.find('\n', start);
        if (end == std::string_view::npos) {
          pending.append(run.substr(start));
          break;
        }
        pending.append(run.substr(start, end - start));
        lines.push_back(std::move(pending));
        pending.clear();
        start = end + 1;
      }
    }, fallbackCharset);
    if (!pending.empty()) lines.push_back(std::move(pending));
  }
  return lines;
}

std::string AttachmentNameText(const TIdAttachment& attachment, std::string_view fallbackCharset) {
  // Reception gives the name in UTF-8 where the message says its charset.
  if (!attachment.SuggestedNameUtf8.empty()) return attachment.SuggestedNameUtf8;
  return DecodeHeaderToUtf8(attachment.SuggestedName, fallbackCharset);
}

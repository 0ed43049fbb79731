#include "coders/IdMessageCoderMIME.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "coders/IdCoderMIME.h"
#include "coders/IdCoderQuotedPrintable.h"
#include "coders/IdCoderUUE.h"
#include "coders/IdHeaderUnicode.h"
#include "headers/IdBudget.h"
#include "headers/IdCoderHeader.h"
#include "headers/IdGlobal.h"
#include "headers/IdHeaderParameters.h"
#include "message/IdHeaderBounds.h"
#include "message/IdMessage.h"
#include "platform/IdCharset.h"

namespace {

// "name=value" from a part's header line "name: value". The colon alone ends
// the name: blanks before it (the obsolete syntax) and after it are no part
// of name or value, so "Content-Type:text/plain" is found by its name. A line
// without a colon is kept as it is.
std::string PartHeaderEntry(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::string(line);
  return TrimRight(line.substr(0, colon)) + "=" + std::string(TrimLeftView(line.substr(colon + 1)));
}

// Only these transfer encodings change the bytes of a body; "7bit", "8bit"
// and "binary" (RFC 2045, section 6.2) are identities in any letter case.
std::string TransferName(std::string_view encoding);
bool IsEncodedTransfer(std::string_view encoding) {
  const std::string name = TransferName(encoding);
  return name == "base64" || name == "quotedprintable";
}

bool StartsWithDashes(std::string_view line) { return line.size() >= 2 && line[0] == '-' && line[1] == '-'; }

// A line that delimits parts of an open multipart: "--", one of the
// boundaries on the stack and, for the closing line, "--"; letter case
// ignored. White space after it is transport padding (RFC 2046, section
// 5.1.1). Depth counts the levels inside the boundary found (0: the
// innermost), which an outer boundary line closes with it.
struct TBoundaryMatch {
  int Depth = -1;  // -1: not a boundary line
  bool Closing = false;
};

TBoundaryMatch MatchBoundaryLine(std::string_view line, const TIdMIMEBoundary& stack) {
  if (!StartsWithDashes(line)) return {};
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  line.remove_prefix(2);
  // Longer lines cannot hold a boundary; the stack answers the rest at once.
  if (line.size() > stack.LongestBoundary() + 2) return {};
  // The innermost level wins where the line could delimit two ("X--" of
  // boundary "X--" or the closing line of "X").
  const int delimiting = stack.DepthOf(line);
  const bool dashes = line.size() >= 2 && line.substr(line.size() - 2) == "--";
  const int closing = dashes ? stack.DepthOf(line.substr(0, line.size() - 2)) : -1;
  if (closing >= 0 && (delimiting < 0 || closing < delimiting)) return {closing, true};
  if (delimiting >= 0) return {delimiting, false};
  return {};
}

// Takes the levels inside the one a boundary line belongs to off the stack:
// the outer line ends them (their closing lines never came).
void CloseInnerLevels(TIdMIMEBoundary& stack, int depth) {
  for (int i = 0; i < depth; ++i) stack.PopBoundary();
}

// Whether the media type of a Content-Type value names content that is not
// for reading as text: anything but text/*, multipart/*, message/* (a
// forwarded message or a delivery report reads as text) and the default (no
// type at all, which is text/plain).
bool IsNonTextType(std::string_view contentType) {
  const std::string type = MediaType(contentType);
  const std::size_t slash = type.find('/');
  if (slash == std::string::npos) return false;
  const std::string_view major = std::string_view(type).substr(0, slash);
  return major != "text" && major != "multipart" && major != "message";
}

// A file name as given: an RFC 2231 value, or a plain one that may hold
// RFC 2047 encoded words.
struct TNameParameter {
  TIdHeaderParameter Parameter;
  bool Found = false;
};

TNameParameter FindName(std::string_view contentType, std::string_view contentDisposition) {
  if (auto name = FindHeaderParameter(contentDisposition, "filename"); name && !name->Value.empty())
    return {*name, true};
  if (auto name = FindHeaderParameter(contentType, "name"); name && !name->Value.empty()) return {*name, true};
  return {};
}

// The UTF-8 form of a name's bytes where the message tells it: in its RFC
// 2231 charset; else its encoded words decoded and other bytes read in the
// charset of the part (or of the message), or taken as UTF-8 when they are.
// Empty for 8-bit bytes in no charset: the front end reads SuggestedName
// with the fallback charset the user chose.
std::string NameToUtf8(const TIdHeaderParameter& name, std::string_view contentType, const TIdMessage& message) {
  if (name.Extended && !name.Charset.empty()) return CharsetToUtf8(name.Value, name.Charset);
  std::string charset = CharsetOf(contentType);
  if (IconvCharsetName(charset).empty()) charset = message.CharSet;
  return HeaderToUtf8WithoutGuess(name.Value, charset);
}

// Passes bytes on, holding back a CR LF at the end of what came so far, and
// drops it at the end: the line break before a boundary line belongs to the
// boundary (RFC 2046, section 5.1.1), not to the content of an attachment.
// A line break the writer knows to be content (decoded, not the end of a
// line) is let go with Release.
class TLastLineBreakDropped : public TStream {
public:
  explicit TLastLineBreakDropped(TStream& target) : target_(target) {}
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return -1; }
  const char* ClassName() const override { return "TLastLineBreakDropped"; }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (count <= 0) return 0;
    std::string_view data(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    if (!held_.empty()) {
      target_.WriteText(held_);
      held_.clear();
    }
    if (data.ends_with("\r\n"))
      held_ = "\r\n";
    else if (data.ends_with('\r'))
      held_ = "\r";
    data.remove_suffix(held_.size());
    target_.WriteText(data);
    return count;
  }
  // What is held back is content: it goes on now.
  void Release() {
    target_.WriteText(held_);
    held_.clear();
  }

private:
  TStream& target_;
  std::string held_;
};

// A Content-Transfer-Encoding value as compared: in small letters, without
// the blanks, hyphens and "s" that hand-written headers add or drop ("7-bit",
// "8 bits", "quoted printable") and a stray ";" after it.
std::string TransferName(std::string_view encoding) {
  std::string name;
  for (const char c : Trim(encoding.substr(0, encoding.find(';')))) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_') continue;
    name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (name == "7bits" || name == "8bits") name.pop_back();
  return name;
}

bool IsUuencodeTransfer(std::string_view name) {
  return name == "xuuencode" || name == "xuue" || name == "uuencode" || name == "xuuencoded";
}

// The transfer encodings the reader decodes, the identities among them
// ("plain" is a common hand-written stand-in for 7bit). No encoding at all is
// 7bit.
bool IsKnownTransfer(std::string_view encoding) {
  const std::string name = TransferName(encoding);
  return name.empty() || name == "7bit" || name == "8bit" || name == "binary" || name == "plain" ||
         name == "base64" || name == "quotedprintable" || IsUuencodeTransfer(name);
}

}  // namespace

// --- the kind ---------------------------------------------------------------

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderInfoMIME::StartsPart(TIdMessage& message,
                                                                         std::string_view line) const {
  // Without an open multipart there is no boundary line: a "--" line of
  // plain text (or an epilogue) is body text, not the start of a part.
  if (const TBoundaryMatch match = MatchBoundaryLine(line, message.MIMEBoundary); match.Depth >= 0 && !match.Closing) {
    CloseInnerLevels(message.MIMEBoundary, match.Depth);
    return std::make_unique<TIdMessageDecoderMIME>(message);
  }
  if (TIdMessageDecoderMIME::WholeBodyIsPart(message)) return std::make_unique<TIdMessageDecoderMIME>(message, std::string(line));
  return nullptr;
}

// --- the decoder: header ----------------------------------------------------

TIdMessageDecoderMIME::TIdMessageDecoderMIME(TIdMessage& owner)
    : TIdMessageDecoder(owner), Boundary(owner.MIMEBoundary.CurrentBoundary()) {
  ParentPart = owner.MIMEBoundary.OwnerPart();
}

TIdMessageDecoderMIME::TIdMessageDecoderMIME(TIdMessage& owner, std::string firstLine)
    : TIdMessageDecoderMIME(owner) {
  FirstLine = std::move(firstLine);
  BodyEncoded = true;
  ParentPart = -1;  // the message's whole body
}

bool TIdMessageDecoderMIME::WholeBodyIsPart(const TIdMessage& message) {
  if (MediaType(message.ContentType).starts_with("multipart/")) return false;
  return IsEncodedTransfer(message.ContentTransferEncoding) || !IsKnownTransfer(message.ContentTransferEncoding) ||
         IsAttachmentPart(message.ContentType, message.ContentDisposition);
}

void TIdMessageDecoderMIME::ReadPartHeader() {
  if (BodyEncoded) {
    // The message's own content headers describe the part (its charset too).
    if (!Owner().ContentType.empty()) Headers.Add("Content-Type=" + Owner().ContentType);
    if (!Owner().ContentTransferEncoding.empty())
      Headers.Add("Content-Transfer-Encoding=" + Owner().ContentTransferEncoding);
    if (!Owner().ContentDisposition.empty()) Headers.Add("Content-Disposition=" + Owner().ContentDisposition);
    TreatUnknownTransferAsOctets();
    ClassifyPart(HeaderValue("Content-Type"), HeaderValue("Content-Disposition"));
    return;
  }
  // A part's header is kept within the bounds of a message header.
  TIdHeaderBounds bounds;
  for (;;) {
    std::string line = ReadPartLine();
    if (line == "." || (line.empty() && SourceExhausted())) {
      // The message ends inside the part header: no part, and a cut message.
      PartKind = pkUnknown;
      Owner().Truncated = true;
      return;
    }
    if (line.empty()) break;
    if (bounds.Keep(line)) AddHeaderLine(line);
  }
  DefaultDigestType();
  TreatUnknownTransferAsOctets();
  AdoptNestedBoundary();
  ClassifyPart(HeaderValue("Content-Type"), HeaderValue("Content-Disposition"));
}

// In a digest a part without a Content-Type is a message (RFC 2046, section
// 5.1.5), not plain text.
void TIdMessageDecoderMIME::DefaultDigestType() {
  if (!Trim(HeaderValue("Content-Type")).empty()) return;
  const int parent = ParentPart;
  std::string enclosing;
  if (parent < 0)
    enclosing = Owner().ContentType;
  else if (parent < Owner().Parts.Count())
    enclosing = Owner().Parts[parent].ContentType();
  if (MediaType(enclosing) == "multipart/digest") Headers.Add("Content-Type=message/rfc822");
}

// Content in a transfer encoding the reader does not know cannot be read as
// text: it is application/octet-stream whatever its header says (RFC 2045,
// section 6.4). Its parameters (a name) stay.
void TIdMessageDecoderMIME::TreatUnknownTransferAsOctets() {
  if (IsKnownTransfer(HeaderValue("Content-Transfer-Encoding"))) return;
  const std::string type = HeaderValue("Content-Type");
  const std::size_t parameters = type.find(';');
  SetHeaderValue("Content-Type",
                 "application/octet-stream" + (parameters == std::string::npos ? std::string() : type.substr(parameters)));
}

void TIdMessageDecoderMIME::SetHeaderValue(std::string_view name, const std::string& value) {
  for (int i = 0; i < Headers.Count(); ++i) {
    std::string& entry = Headers[i];
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos && SameText(std::string_view(entry).substr(0, equals), name)) {
      entry = std::string(name) + "=" + value;
      return;
    }
  }
  Headers.Add(std::string(name) + "=" + value);
}

void TIdMessageDecoderMIME::AddHeaderLine(std::string_view line) {
  if ((line[0] == ' ' || line[0] == '\t') && !Headers.Empty()) {
    // A field is kept up to its bound; further continuation lines are dropped.
    std::string& last = Headers[Headers.Count() - 1];
    if (last.size() >= kMaxHeaderFieldBytes) return;
    last += ' ';
    last.append(line.substr(1, kMaxHeaderFieldBytes - last.size()));
    return;
  }
  if (line[0] == ' ' || line[0] == '\t') line.remove_prefix(1);
  Headers.Add(PartHeaderEntry(line));
}

void TIdMessageDecoderMIME::AdoptNestedBoundary() {
  const std::string nested = TIdMIMEBoundary::ExtractBoundary(HeaderValue("Content-Type"));
  if (nested.empty()) return;
  // This part joins the parts next, so its index is their count now.
  if (Owner().MIMEBoundary.PushBoundary(nested, Owner().Parts.Count())) {
    Boundary = nested;
    return;
  }
  // Too long to be a boundary, or a level past the depth limit: the part is
  // read as a single part, the lines of its inner parts its content.
  if (nested.size() <= kMaxBoundaryBytes) Owner().LimitReached = true;
}

bool TIdMessageDecoderMIME::IsAttachmentPart(std::string_view contentType, std::string_view contentDisposition) {
  const std::string dispositionType = Trim(contentDisposition.substr(0, contentDisposition.find(';')));
  // An attachment is what the disposition says is one, what carries a file
  // name (in Content-Type or, inline too, in Content-Disposition), and
  // content that is not text at all (an image, a signature).
  return SameText(dispositionType, "attachment") || FindName(contentType, contentDisposition).Found ||
         TextPos("NAME", Capitals(contentType)) != 0 || IsNonTextType(contentType);
}

void TIdMessageDecoderMIME::ClassifyPart(std::string_view contentType, std::string_view contentDisposition) {
  if (!IsAttachmentPart(contentType, contentDisposition)) {
    PartKind = pkText;
    return;
  }
  PartKind = pkAttachment;
  const TNameParameter name = FindName(contentType, contentDisposition);
  if (!name.Found) return;
  const TIdHeaderParameter& parameter = name.Parameter;
  // The name's bytes as the message gives them (encoded words decoded as
  // header values are); FileNameUtf8 is the same name as Unicode.
  FileName = LastNameElement(parameter.Extended ? parameter.Value : DecodeEncodedWords(parameter.Value), false);
  FileNameUtf8 = LastNameElement(NameToUtf8(parameter, contentType, Owner()), true);
}

// --- the decoder: body ------------------------------------------------------

TIdMessageDecoderMIME::TBoundaryLine TIdMessageDecoderMIME::ClassifyBoundaryLine(std::string_view line) {
  TIdMIMEBoundary& stack = Owner().MIMEBoundary;
  // Without an open multipart no line delimits: a "--" line of a single-part
  // body is its text.
  if (stack.Count() == 0) return TBoundaryLine::None;
  const TBoundaryMatch match = MatchBoundaryLine(line, stack);
  if (match.Depth < 0) return TBoundaryLine::None;
  CloseInnerLevels(stack, match.Depth);
  return match.Closing ? TBoundaryLine::Close : TBoundaryLine::Next;
}

TIdMessageDecoderMIME::TDecoding TIdMessageDecoderMIME::TransferDecoding() const {
  const std::string encoding = BodyEncoded ? Owner().ContentTransferEncoding : HeaderValue("Content-Transfer-Encoding");
  const std::string name = TransferName(encoding);
  if (name == "base64") return TDecoding::Base64;
  if (name == "quotedprintable") return TDecoding::QuotedPrintable;
  if (IsUuencodeTransfer(name)) return TDecoding::Uuencode;
  return TDecoding::None;
}

bool TIdMessageDecoderMIME::NextBodyPiece(std::string& piece, std::size_t most) {
  if (FirstLine.empty()) return ReadPartPiece(piece, most);
  piece = std::move(FirstLine);
  FirstLine.clear();
  const bool ended = !firstLineContinues_;
  firstLineContinues_ = false;
  return ended;
}

bool TIdMessageDecoderMIME::ContinueFirstLine() {
  firstLineContinues_ = !FirstLine.empty();
  return firstLineContinues_;
}

namespace {

// Uuencoded content (x-uuencode): the lines between "begin" and "end"; what
// lies outside them is not the file.
class TUuencodeLines {
public:
  void Line(std::string_view line, TStream& destination) {
    const std::string_view trimmed = TrimBlanks(line);
    switch (state_) {
      case TState::BeforeBegin:
        if (trimmed.size() >= 6 && SameText(trimmed.substr(0, 6), "begin ")) state_ = TState::Inside;
        break;
      case TState::Inside:
        if (SameText(trimmed, "end"))
          state_ = TState::Ended;
        else if (!trimmed.empty())
          TIdDecoderUUE::DecodeLine(line, destination);
        break;
      case TState::Ended: break;
    }
  }

private:
  static std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
  }
  enum class TState { BeforeBegin, Inside, Ended };
  TState state_ = TState::BeforeBegin;
};

// Writes the content lines of a part, piece by piece, in the part's
// transfer decoding.
class TContentWriter {
public:
  using TDecoding = TIdMessageDecoderMIME::TDecoding;
  // lineBreaks: the stream that holds back the line break of the last line
  // (attachments read line by line), or nullptr.
  TContentWriter(TDecoding decoding, TStream& destination, TLastLineBreakDropped* lineBreaks)
      : decoding_(decoding), destination_(destination), lineBreaks_(lineBreaks) {}

  // The next bytes of the current line.
  void Piece(std::string_view bytes) {
    switch (decoding_) {
      case TDecoding::Base64: base64_.DecodeLine(bytes, destination_); break;
      case TDecoding::None: WriteStreamText(destination_, bytes); break;
      case TDecoding::QuotedPrintable:
        qpHeld_.append(bytes);
        qpHeld_.erase(0, TIdDecoderQuotedPrintable::DecodeLineStart(qpHeld_, destination_));
        break;
      case TDecoding::Uuencode: break;  // no encoded line is that long
    }
  }
  // The current line has ended.
  void EndLine() {
    switch (decoding_) {
      case TDecoding::Base64: break;
      case TDecoding::None: WriteStreamText(destination_, "\r\n"); break;
      case TDecoding::QuotedPrintable:
        DecodeQuotedPrintableLine(qpHeld_);
        qpHeld_.clear();
        break;
      case TDecoding::Uuencode: break;
    }
  }
  // A whole line, the usual case, without copies.
  void Line(std::string_view line) {
    switch (decoding_) {
      case TDecoding::Base64: base64_.DecodeLine(line, destination_); break;
      case TDecoding::None: WriteStreamLine(destination_, line); break;
      case TDecoding::QuotedPrintable: DecodeQuotedPrintableLine(line); break;
      case TDecoding::Uuencode: uuencode_.Line(line, destination_); break;
    }
  }
  void Finish() { base64_.Finish(destination_); }

private:
  // A line that ends with a soft line break adds no line break of its own:
  // a CR LF it ends with was decoded ("=0D=0A=") and is content.
  void DecodeQuotedPrintableLine(std::string_view line) {
    TIdDecoderQuotedPrintable::DecodeLine(line, destination_);
    if (lineBreaks_ != nullptr && TIdDecoderQuotedPrintable::EndsWithSoftBreak(line)) lineBreaks_->Release();
  }

  TDecoding decoding_;
  TStream& destination_;
  TLastLineBreakDropped* lineBreaks_;
  TIdBase64BodyDecoder base64_;
  TUuencodeLines uuencode_;
  std::string qpHeld_;  // the quoted-printable characters of the line not yet decoded
};

// The longest line that can be a boundary line of the stack: longer lines
// are content whatever they hold.
std::size_t LongestBoundaryLine(const TIdMIMEBoundary& stack) {
  constexpr std::size_t kPaddingKept = 64;  // transport padding after a boundary line
  constexpr std::size_t kSingleEncodedPart = 4;  // "----" of a single encoded part
  return stack.Count() == 0 ? kSingleEncodedPart
                            : std::max(kSingleEncodedPart, stack.LongestBoundary() + 4 + kPaddingKept);
}

}  // namespace

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderMIME::ReadPartBody(TStream& destination, bool& messageEnded) {
  messageEnded = false;
  const TDecoding decoding = TransferDecoding();
  // Line by line content of an attachment ends with its last line, not with
  // the line break that belongs to the boundary line after it.
  TLastLineBreakDropped attachmentBytes(destination);
  const bool byLines = decoding == TDecoding::None || decoding == TDecoding::QuotedPrintable;
  const bool holdLineBreak = PartKind == pkAttachment && byLines;
  TContentWriter content(decoding, holdLineBreak ? attachmentBytes : destination,
                         holdLineBreak ? &attachmentBytes : nullptr);
  // A line longer than a piece is content whatever it holds: no boundary
  // line or end line is that long.
  const std::size_t most = std::max(kContentPieceBytes, LongestBoundaryLine(Owner().MIMEBoundary));
  std::string line;
  for (;;) {
    if (!NextBodyPiece(line, most)) {
      // POP3 dot-stuffing: the first piece holds the line's first character.
      std::string_view first = line;
      if (!first.empty() && first[0] == '.') first.remove_prefix(1);
      content.Piece(first);
      for (bool ended = false; !ended;) {
        ended = ReadPartPiece(line, kContentPieceBytes);
        content.Piece(line);
      }
      content.EndLine();
      continue;
    }
    if (line == "." || (line.empty() && SourceExhausted())) {
      messageEnded = true;
      // A multipart body still open at the end of the message was cut off.
      if (Owner().MIMEBoundary.Count() > 0) Owner().Truncated = true;
      break;
    }
    const TBoundaryLine boundary = ClassifyBoundaryLine(line);
    if (boundary == TBoundaryLine::Next) {
      content.Finish();
      return std::make_unique<TIdMessageDecoderMIME>(Owner());
    }
    if (boundary == TBoundaryLine::Close) {
      if (Owner().MIMEBoundary.Count() > 0) Owner().MIMEBoundary.PopBoundary();
      break;
    }
    std::string_view whole = line;
    if (!whole.empty() && whole[0] == '.') whole.remove_prefix(1);  // POP3 dot-stuffing
    content.Line(whole);
  }
  content.Finish();
  return nullptr;
}

// --- Base64 across lines ----------------------------------------------------

namespace {

// The Base64 group tables with a check: a character outside the alphabet
// ("=" included) also sets the spare byte of the 32-bit group value, so one
// pass both decodes a line and tells whether it was clean.
constexpr std::uint32_t kSpareByte = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

struct TCheckedGroupTables {
  std::array<std::uint32_t, 256> Place[4];
};

constexpr TCheckedGroupTables MakeCheckedGroupTables() {
  TCheckedGroupTables checked{};
  for (int place = 0; place < 4; ++place) {
    for (std::size_t c = 0; c < 256; ++c) {
      const bool outside = Base64Scheme.Table[c] == kNotInAlphabet;
      checked.Place[place][c] = Base64Scheme.Groups.Place[place][c] | (outside ? kSpareByte : 0);
    }
  }
  return checked;
}

constexpr TCheckedGroupTables kCheckedBase64 = MakeCheckedGroupTables();

// Decodes text (whole groups) into out, which needs one spare byte beyond
// the decoded bytes. False when text holds a character outside the Base64
// alphabet; out is then to be ignored.
bool DecodeCleanGroups(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto& place = kCheckedBase64.Place;
  std::uint32_t seen = 0;
  for (std::size_t i = 0; i < text.size(); i += 4, out += 3) {
    const std::uint32_t v = place[0][in[i]] | place[1][in[i + 1]] | place[2][in[i + 2]] | place[3][in[i + 3]];
    seen |= v;
    std::memcpy(out, &v, 4);
  }
  return (seen & kSpareByte) == 0;
}

}  // namespace

void TIdBase64BodyDecoder::DecodeLine(std::string_view line, TStream& stream) {
  if (padded_) return;
  // The usual line: whole groups of alphabet characters, nothing carried over.
  if (count_ == 0 && line.size() % 4 == 0 && line.size() <= kBlockChars) {
    char bytes[kBlockChars / 4 * 3 + 1];
    if (DecodeCleanGroups(line, bytes)) {
      stream.Write(bytes, static_cast<std::int64_t>(line.size() / 4 * 3));
      return;
    }
  }
  const TIdDecodeTable& table = Base64Scheme.Table;
  for (const char c : line) {
    if (c == '=') {
      // Padding ends the content: what follows it (a signature, a closing
      // line that was not recognised) is no part of it. An "=" where no
      // padding can stand is passed over.
      if (count_ % 4 < 2) continue;
      Finish(stream);
      padded_ = true;
      return;
    }
    if (table[static_cast<unsigned char>(c)] == kNotInAlphabet) continue;
    pending_[count_++] = c;
    if (count_ == kBlockChars) Flush(stream, kBlockChars);
  }
  Flush(stream, count_ - count_ % 4);
}

void TIdBase64BodyDecoder::Finish(TStream& stream) {
  if (count_ % 4 >= 2) {
    while (count_ % 4 != 0) pending_[count_++] = '=';
    Flush(stream, count_);
  }
  count_ = 0;
}

void TIdBase64BodyDecoder::Flush(TStream& stream, std::size_t chars) {
  if (chars == 0) return;
  char bytes[kBlockChars / 4 * 3];
  const std::size_t size =
      DecodeGroups(std::string_view(pending_, chars), Base64Scheme.Table, '=', bytes, &Base64Scheme.Groups);
  stream.Write(bytes, static_cast<std::int64_t>(size));
  count_ -= chars;
  std::memmove(pending_, pending_ + chars, count_);
}

#include "coders/IdMessageCoderMIME.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "coders/IdCoderMIME.h"
#include "coders/IdCoderQuotedPrintable.h"
#include "headers/IdCoderHeader.h"
#include "headers/IdGlobal.h"
#include "message/IdMessage.h"

namespace {

// Only these transfer encodings change the bytes of a body; "7bit", "8bit"
// and "binary" (RFC 2045, section 6.2) are identities in any letter case.
bool IsEncodedTransfer(std::string_view encoding) {
  return SameText(encoding, "base64") || SameText(encoding, "quoted-printable");
}

bool StartsWithDashes(std::string_view line) { return line.size() >= 2 && line[0] == '-' && line[1] == '-'; }

// The value of a parameter that starts at the front of text: up to the
// closing quote when quoted (or to the end), else up to the first ";",
// trimmed.
std::string ParameterValue(std::string_view text) {
  if (!text.empty() && text[0] == '"') {
    text.remove_prefix(1);
    return std::string(text.substr(0, text.find('"')));
  }
  return Trim(text.substr(0, text.find(';')));
}

// The text after the first occurrence of name and the one character that
// follows it (normally "="), found in capitals; empty when name is absent.
std::string_view AfterParameterName(std::string_view value, std::string_view name) {
  const int pos = TextPos(name, Capitals(value));
  if (pos == 0) return {};
  const std::size_t start = static_cast<std::size_t>(pos - 1) + name.size() + 1;
  return start < value.size() ? value.substr(start) : std::string_view();
}

}  // namespace

// --- the kind ---------------------------------------------------------------

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderInfoMIME::StartsPart(TIdMessage& message,
                                                                         std::string_view line) const {
  // Without an open multipart there is no boundary line: a "--" line of
  // plain text (or an epilogue) is body text, not the start of a part.
  if (StartsWithDashes(line) && message.MIMEBoundary.Count() > 0 &&
      SameText(line.substr(2), message.MIMEBoundary.CurrentBoundary()))
    return std::make_unique<TIdMessageDecoderMIME>(message);
  if (IsEncodedTransfer(message.ContentTransferEncoding))
    return std::make_unique<TIdMessageDecoderMIME>(message, std::string(line));
  return nullptr;
}

// --- the decoder: header ----------------------------------------------------

TIdMessageDecoderMIME::TIdMessageDecoderMIME(TIdMessage& owner)
    : TIdMessageDecoder(owner),
      BodyEncoded(IsEncodedTransfer(owner.ContentTransferEncoding)),
      Boundary(owner.MIMEBoundary.CurrentBoundary()) {}

TIdMessageDecoderMIME::TIdMessageDecoderMIME(TIdMessage& owner, std::string firstLine)
    : TIdMessageDecoderMIME(owner) {
  FirstLine = std::move(firstLine);
}

void TIdMessageDecoderMIME::ReadPartHeader() {
  if (BodyEncoded) {
    ClassifyPart(Owner().ContentType, Owner().ContentDisposition);
    return;
  }
  for (;;) {
    const std::string line = ReadPartLine();
    if (line == ".") {
      PartKind = pkUnknown;
      return;
    }
    if (line.empty()) break;
    AddHeaderLine(line);
  }
  AdoptNestedBoundary();
  ClassifyPart(HeaderValue("Content-Type"), HeaderValue("Content-Disposition"));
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
  std::string entry(line);
  const std::size_t separator = entry.find(": ");
  if (separator != std::string::npos) entry.replace(separator, 2, "=");
  Headers.Add(std::move(entry));
}

void TIdMessageDecoderMIME::AdoptNestedBoundary() {
  const std::string nested = TIdMIMEBoundary::ExtractBoundary(HeaderValue("Content-Type"));
  if (nested.empty()) return;
  Owner().MIMEBoundary.PushBoundary(nested);
  Boundary = nested;
}

void TIdMessageDecoderMIME::ClassifyPart(std::string_view contentType, std::string_view contentDisposition) {
  const std::string_view dispositionType = contentDisposition.substr(0, contentDisposition.find(';'));
  if (!SameText(dispositionType, "attachment") && TextPos("NAME", Capitals(contentType)) == 0) {
    PartKind = pkText;
    return;
  }
  PartKind = pkAttachment;
  std::string_view name = AfterParameterName(contentDisposition, "FILENAME");
  if (name.empty()) name = AfterParameterName(contentType, "NAME");
  if (name.empty()) return;
  FileName = DecodeEncodedWords(ParameterValue(name));
}

// --- the decoder: body ------------------------------------------------------

TIdMessageDecoderMIME::TBoundaryLine TIdMessageDecoderMIME::ClassifyBoundaryLine(std::string_view line) const {
  const std::size_t size = delimiter_.size();
  if (line.size() < size || !SameText(line.substr(0, size), delimiter_)) return TBoundaryLine::None;
  if (line.size() == size) return TBoundaryLine::Next;
  return line.size() == size + 2 && line.substr(size) == "--" ? TBoundaryLine::Close : TBoundaryLine::None;
}

TIdMessageDecoderMIME::TDecoding TIdMessageDecoderMIME::TransferDecoding() const {
  const std::string encoding = BodyEncoded ? Owner().ContentTransferEncoding : HeaderValue("Content-Transfer-Encoding");
  if (SameText(encoding, "base64")) return TDecoding::Base64;
  if (SameText(encoding, "quoted-printable")) return TDecoding::QuotedPrintable;
  return TDecoding::None;
}

bool TIdMessageDecoderMIME::NextBodyPiece(std::string& piece, std::size_t most) {
  if (FirstLine.empty()) return ReadPartPiece(piece, most);
  piece = std::move(FirstLine);
  FirstLine.clear();
  const bool ended = !FirstLineContinues;
  FirstLineContinues = false;
  return ended;
}

namespace {

// Writes the content lines of a part, piece by piece, in the part's
// transfer decoding.
class TContentWriter {
public:
  using TDecoding = TIdMessageDecoderMIME::TDecoding;
  TContentWriter(TDecoding decoding, TStream& destination) : decoding_(decoding), destination_(destination) {}

  // The next bytes of the current line.
  void Piece(std::string_view bytes) {
    switch (decoding_) {
      case TDecoding::Base64: base64_.DecodeLine(bytes, destination_); break;
      case TDecoding::None: WriteStreamText(destination_, bytes); break;
      case TDecoding::QuotedPrintable:
        qpHeld_.append(bytes);
        qpHeld_.erase(0, TIdDecoderQuotedPrintable::DecodeLineStart(qpHeld_, destination_));
        break;
    }
  }
  // The current line has ended.
  void EndLine() {
    switch (decoding_) {
      case TDecoding::Base64: break;
      case TDecoding::None: WriteStreamText(destination_, "\r\n"); break;
      case TDecoding::QuotedPrintable:
        TIdDecoderQuotedPrintable::DecodeLine(qpHeld_, destination_);
        qpHeld_.clear();
        break;
    }
  }
  // A whole line, the usual case, without copies.
  void Line(std::string_view line) {
    switch (decoding_) {
      case TDecoding::Base64: base64_.DecodeLine(line, destination_); break;
      case TDecoding::None: WriteStreamLine(destination_, line); break;
      case TDecoding::QuotedPrintable: TIdDecoderQuotedPrintable::DecodeLine(line, destination_); break;
    }
  }
  void Finish() { base64_.Finish(destination_); }

private:
  TDecoding decoding_;
  TStream& destination_;
  TIdBase64BodyDecoder base64_;
  std::string qpHeld_;  // the quoted-printable characters of the line not yet decoded
};

}  // namespace

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderMIME::ReadPartBody(TStream& destination, bool& messageEnded) {
  messageEnded = false;
  delimiter_ = "--" + Capitals(Boundary);
  TContentWriter content(TransferDecoding(), destination);
  // A line longer than a piece is content whatever it holds: no boundary
  // line or end line is that long.
  const std::size_t most = std::max(kContentPieceBytes, delimiter_.size() + 2);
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
      break;
    }
    const TBoundaryLine boundary = ClassifyBoundaryLine(line);
    if (boundary == TBoundaryLine::Next) {
      content.Finish();
      return std::make_unique<TIdMessageDecoderMIME>(Owner());
    }
    if (boundary == TBoundaryLine::Close) {
      // A closing line with no open multipart left is stray text; ignore it.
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
    if (table[static_cast<unsigned char>(c)] == kNotInAlphabet && c != '=') continue;
    pending_[count_++] = c;
    if (count_ == kBlockChars) Flush(stream, kBlockChars);
  }
  Flush(stream, count_ - count_ % 4);
}

void TIdBase64BodyDecoder::Finish(TStream& stream) {
  if (count_ >= 2) {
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

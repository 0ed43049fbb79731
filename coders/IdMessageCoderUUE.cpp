#include "coders/IdMessageCoderUUE.h"

#include "coders/IdCoderUUE.h"
#include "coders/IdCoderXXE.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

namespace {

constexpr std::string_view kBegin = "begin ";
constexpr std::size_t kModeStart = 6, kModeSize = 3, kNameStart = 10;

using TLineDecoder = void (*)(std::string_view line, TStream& stream);

// line without the characters 0 to 32 at both ends, as a view.
std::string_view TrimView(std::string_view line) {
  while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) line.remove_prefix(1);
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.remove_suffix(1);
  return line;
}

// The value of a character in a uuencode line: blanks are written for zero.
unsigned char UUEValue(char c) { return UUEDecodeTable[static_cast<unsigned char>(c == ' ' ? '`' : c)]; }
unsigned char XXEValue(char c) { return XXEDecodeTable[static_cast<unsigned char>(c)]; }

template <class Value>
bool FitsAlphabet(std::string_view line, Value value) {
  for (const char c : line)
    if (value(c) == kNotInAlphabet) return false;
  return true;
}

// Whether the line holds the characters its count character asks for.
template <class Value>
bool FitsCount(std::string_view line, Value value) {
  const std::size_t n = value(line[0]);
  return line.size() - 1 >= (n + 2) / 3 * 4;
}

// The scheme of a block, told by the characters of its first encoded line.
TLineDecoder ChooseScheme(std::string_view line) {
  const std::string_view text = TrimView(line);
  const bool uue = FitsAlphabet(text, UUEValue);
  const bool xxe = FitsAlphabet(text, XXEValue);
  if (uue && xxe) return !FitsCount(text, UUEValue) && FitsCount(text, XXEValue) ? &TIdDecoderXXE::DecodeLine
                                                                                 : &TIdDecoderUUE::DecodeLine;
  if (uue) return &TIdDecoderUUE::DecodeLine;
  if (xxe) return &TIdDecoderXXE::DecodeLine;
  throw EIdException(RSIdText::UnrecognizedUUEEncodingScheme);
}

}  // namespace

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderInfoUUE::StartsPart(TIdMessage& message,
                                                                        std::string_view line) const {
  if (line.size() < kNameStart || !SameText(line.substr(0, kBegin.size()), kBegin)) return nullptr;
  if (IntOrDefault(line.substr(kModeStart, kModeSize), 0) <= 0 || line[kNameStart - 1] != ' ') return nullptr;
  auto decoder = std::make_unique<TIdMessageDecoderUUE>(message);
  decoder->FileName = LastNameElement(line.substr(kNameStart), false);
  decoder->PartKind = pkAttachment;
  return decoder;
}

namespace {

// Whether the characters after the count character are as many as the
// count announces.
template <class Value>
bool LengthFitsCount(std::string_view line, Value value) {
  const std::size_t n = value(line[0]);
  const std::size_t chars = line.size() - 1;
  const std::size_t least = (n * 4 + 2) / 3;  // without padding of the last group
  const std::size_t most = (n + 2) / 3 * 4 + 1;  // padded, and a check character
  // Trailing blanks stand for zero bits in uuencode; mailers often cut them.
  return chars <= most && chars + 2 >= least;
}

}  // namespace

bool IsEncodedLine(std::string_view line) {
  if (!line.empty() && line[0] == '.') line.remove_prefix(1);  // POP3 dot-stuffing
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.empty()) return false;
  if (FitsAlphabet(line, UUEValue) && LengthFitsCount(line, UUEValue)) return true;
  return FitsAlphabet(line, XXEValue) && LengthFitsCount(line, XXEValue);
}

void TIdMessageDecoderUUE::ReadPartHeader() {
  firstLine_ = ReadPartLine();
  firstLineRead_ = true;
  if (IsEncodedLine(firstLine_) || SameText(TrimView(firstLine_), "end")) return;
  NotAPart = true;
  NextLine = std::move(firstLine_);
  PartKind = pkUnknown;
}

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderUUE::ReadPartBody(TStream& destination, bool& messageEnded) {
  messageEnded = false;
  TLineDecoder decodeLine = nullptr;
  for (;;) {
    std::string line;
    if (firstLineRead_) {
      line = std::move(firstLine_);
      firstLineRead_ = false;
    } else {
      line = ReadPartLine();
    }
    if (line == "." || (line.empty() && SourceExhausted())) {
      messageEnded = true;
      return nullptr;
    }
    if (SameText(TrimView(line), "end")) return nullptr;
    std::string_view content = line;
    if (!content.empty() && content[0] == '.') content.remove_prefix(1);  // POP3 dot-stuffing
    if (TrimView(content).empty() || content == "~") continue;
    if (decodeLine == nullptr) decodeLine = ChooseScheme(content);
    decodeLine(content, destination);
  }
}

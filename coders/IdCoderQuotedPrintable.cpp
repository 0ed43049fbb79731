#include "coders/IdCoderQuotedPrintable.h"

#include <array>
#include <cstring>

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsTrailingBlank(char c) { return c == ' ' || c == '\t' || IsLineBreak(c); }

// Value of a hexadecimal digit, or -1.
constexpr std::array<signed char, 256> MakeHexTable() {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<signed char>(i);
  for (int i = 0; i < 6; ++i) {
    table['A' + i] = static_cast<signed char>(10 + i);
    table['a' + i] = static_cast<signed char>(10 + i);
  }
  return table;
}
constexpr std::array<signed char, 256> kHexValue = MakeHexTable();

int HexValue(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

// Scratch memory that stays on the stack for the usual line lengths.
class TScratch {
public:
  char* Get(std::size_t size) {
    if (size <= local_.size()) return local_.data();
    heap_.resize(size);
    return heap_.data();
  }

private:
  std::array<char, 2048> local_;
  std::string heap_;
};

// The text with the blanks of its final run of blanks and line breaks
// dropped; only the CRs and LFs of that run stay. Copies into scratch only
// when there is something to drop or a suffix to add.
std::string_view DropTrailingBlanks(std::string_view text, std::string_view suffix, TScratch& scratch) {
  std::size_t runStart = text.size();
  bool hasBlank = false;
  while (runStart > 0 && IsTrailingBlank(text[runStart - 1])) {
    --runStart;
    hasBlank = hasBlank || !IsLineBreak(text[runStart]);
  }
  if (!hasBlank && suffix.empty()) return text;

  char* out = scratch.Get(text.size() + suffix.size());
  char* o = out;
  std::memcpy(o, text.data(), runStart);
  o += runStart;
  for (std::size_t i = runStart; i < text.size(); ++i) {
    if (IsLineBreak(text[i])) *o++ = text[i];
  }
  std::memcpy(o, suffix.data(), suffix.size());
  o += suffix.size();
  return {out, static_cast<std::size_t>(o - out)};
}

// Index after at most two CR/LF characters from i.
std::size_t SkipLineBreak(std::string_view s, std::size_t i) {
  for (int n = 0; n < 2 && i < s.size() && IsLineBreak(s[i]); ++n) ++i;
  return i;
}

// Decodes s (already stripped of trailing blanks) into out, which needs room
// for s.size() bytes: no escape makes more bytes than characters it takes.
std::size_t DecodeEscapes(std::string_view s, char* out) {
  char* o = out;
  std::size_t i = 0;
  while (i < s.size()) {
    const void* found = std::memchr(s.data() + i, '=', s.size() - i);
    const std::size_t equals = found ? static_cast<std::size_t>(static_cast<const char*>(found) - s.data()) : s.size();
    std::memcpy(o, s.data() + i, equals - i);
    o += equals - i;
    i = equals + 1;
    if (i >= s.size()) break;

    int digits = 0, value = 0;
    for (; digits < 2 && i < s.size() && HexValue(s[i]) >= 0; ++digits, ++i) value = value * 16 + HexValue(s[i]);
    if (digits == 0) {
      i = SkipLineBreak(s, i);  // a soft line break, or a stray "="
    } else if (value == ' ' && i < s.size() && IsLineBreak(s[i])) {
      std::memcpy(o, " \r\n", 3);
      o += 3;
      i = SkipLineBreak(s, i);
    } else {
      *o++ = static_cast<char>(value);
    }
  }
  return static_cast<std::size_t>(o - out);
}

void Decode(std::string_view text, std::string_view suffix, TStream& stream) {
  TScratch input, output;
  const std::string_view s = DropTrailingBlanks(text, suffix, input);
  char* out = output.Get(s.size());
  const std::size_t size = DecodeEscapes(s, out);
  if (size > 0) stream.Write(out, static_cast<std::int64_t>(size));
}

}  // namespace

void TIdDecoderQuotedPrintable::DecodeToStream(std::string_view text, TStream& stream) {
  Decode(text, {}, stream);
}

void TIdDecoderQuotedPrintable::DecodeLine(std::string_view line, TStream& stream) {
  Decode(line, "\r\n", stream);
}

#include "coders/IdCoderQuotedPrintable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "headers/IdGlobal.h"

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsTrailingBlank(char c) { return c == ' ' || c == '\t' || IsLineBreak(c); }

// Room that DecodeEscapes may write past the bytes it yields.
constexpr std::size_t kSlack = 8;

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
// when there is a blank to drop.
std::string_view DropTrailingBlanks(std::string_view text, TScratch& scratch) {
  std::size_t runStart = text.size();
  bool hasBlank = false;
  while (runStart > 0 && IsTrailingBlank(text[runStart - 1])) {
    --runStart;
    hasBlank = hasBlank || !IsLineBreak(text[runStart]);
  }
  if (!hasBlank) return text;

  char* out = scratch.Get(text.size());
  std::memcpy(out, text.data(), runStart);
  char* o = out + runStart;
  for (std::size_t i = runStart; i < text.size(); ++i) {
    if (IsLineBreak(text[i])) *o++ = text[i];
  }
  return {out, static_cast<std::size_t>(o - out)};
}

// Copies whole eight-character words that hold no "=" from p to o (eight
// bytes are stored even for the word that stops it: o needs that slack), then
// moves p and o on to the first "=" of that word, or leaves them at the last
// incomplete word. Fast on plain text, and cheaper than a branch per
// character on dense escapes.
void SkipPlainWords(const char*& p, const char* limit, char*& o) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    while (limit - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      std::memcpy(o, &word, 8);
      const std::uint64_t x = word ^ (kOnes * '=');  // zero bytes where "=" stands
      const std::uint64_t found = (x - kOnes) & ~x & kHighs;
      if (found != 0) {
        const int plain = std::countr_zero(found) / 8;
        p += plain, o += plain;
        return;
      }
      p += 8, o += 8;
    }
  }
}

// After at most two CR/LF characters from p.
const char* SkipLineBreak(const char* p, const char* end) {
  for (int n = 0; n < 2 && p != end && IsLineBreak(*p); ++n) ++p;
  return p;
}

// Decodes s (already stripped of trailing blanks) from index i into o, one
// character or escape at a time, while i is below stop; returns the index
// reached. The only state is that index, so decoding can stop at any point
// and go on in another call. An escape started at j reads at most up to
// j + 4 ("=20" and two line-break characters), never past the end of s. No
// escape makes more bytes than the characters it takes.
std::size_t DecodeEscapes(std::string_view s, std::size_t i, std::size_t stop, char*& out) {
  const char* p = s.data() + i;
  const char* const limit = s.data() + stop;
  const char* const end = s.data() + s.size();
  char* o = out;
  while (p < limit) {
    SkipPlainWords(p, limit, o);
    if (p == limit) break;
    const char c = *p++;
    if (c != '=') {
      *o++ = c;
      continue;
    }
    if (p == end) break;  // "=" at the very end: a soft line break
    if (IsLineBreak(*p)) {
      p = SkipLineBreak(p, end);  // a soft line break joins the line to the next
      continue;
    }
    const int high = HexDigitValue(*p);
    const int low = p + 1 != end ? HexDigitValue(p[1]) : -1;
    if (high < 0 || low < 0) {
      // No escape: the "=" is kept and what follows it is read as text
      // (RFC 2045, section 6.7, note 1).
      *o++ = '=';
      continue;
    }
    int value = high * 16 + low;
    p += 2;
    if (value == ' ' && p != end && IsLineBreak(*p)) {
      std::memcpy(o, " \r\n", 3);
      o += 3;
      p = SkipLineBreak(p, end);
    } else {
      *o++ = static_cast<char>(value);
    }
  }
  out = o;
  return static_cast<std::size_t>(p - s.data());
}

}  // namespace

void TIdDecoderQuotedPrintable::DecodeToStream(std::string_view text, TStream& stream) {
  // Decoded a block at a time through the stack: an escape begun inside a
  // block may run a few characters past it, and adds at most three bytes.
  constexpr std::size_t kBlockChars = 16 * 1024;
  char out[kBlockChars + kSlack];
  TScratch input;
  const std::string_view s = DropTrailingBlanks(text, input);
  for (std::size_t i = 0; i < s.size();) {
    char* o = out;
    i = DecodeEscapes(s, i, std::min(s.size(), i + kBlockChars), o);
    if (o != out) stream.Write(out, o - out);
  }
}

void TIdDecoderQuotedPrintable::DecodeLine(std::string_view line, TStream& stream) {
  constexpr std::size_t kTailChars = 4;
  // line + CR LF, without joining them: the line is decoded in place up to
  // its last four characters, whose escapes may need the line break; those
  // and the CR LF then go through a small buffer.
  TScratch input, output;
  const std::string_view s = DropTrailingBlanks(line, input);
  char* const out = output.Get(s.size() + 2 + kSlack);
  char* o = out;
  const std::size_t reached = DecodeEscapes(s, 0, s.size() < kTailChars ? 0 : s.size() - kTailChars, o);

  char tail[kTailChars + 2];
  const std::size_t tailSize = s.size() - reached;
  std::memcpy(tail, s.data() + reached, tailSize);
  std::memcpy(tail + tailSize, "\r\n", 2);
  DecodeEscapes(std::string_view(tail, tailSize + 2), 0, tailSize + 2, o);
  stream.Write(out, o - out);
}

bool TIdDecoderQuotedPrintable::EndsWithSoftBreak(std::string_view line) {
  while (!line.empty() && IsTrailingBlank(line.back())) line.remove_suffix(1);
  return !line.empty() && line.back() == '=';
}

std::size_t TIdDecoderQuotedPrintable::DecodeLineStart(std::string_view text, TStream& stream) {
  // The final run of blanks (and CRs) may turn out to end the line, where it
  // is dropped; an escape started before stop reads at most four characters
  // on ("=20" and a line break), which must lie before that run.
  constexpr std::size_t kEscapeReach = 4;
  std::size_t held = text.size();
  while (held > 0 && IsTrailingBlank(text[held - 1])) --held;
  if (text.size() - held > kMaxHeldBlanks) held = text.size();
  if (held <= kEscapeReach) return 0;
  const std::size_t stop = held - kEscapeReach;
  constexpr std::size_t kBlockChars = 16 * 1024;
  char out[kBlockChars + kSlack];
  std::size_t i = 0;
  while (i < stop) {
    char* o = out;
    i = DecodeEscapes(text, i, std::min(stop, i + kBlockChars), o);
    if (o != out) stream.Write(out, o - out);
  }
  return i;
}

#include "headers/IdCoderHeader.h"

#include <algorithm>

#include "headers/IdGlobal.h"

int FindFrom(std::string_view sub, std::string_view text, int start) {
  if (start < 1) start = 1;
  if (static_cast<std::size_t>(start - 1) > text.size()) return 0;
  const std::size_t pos = text.find(sub, static_cast<std::size_t>(start - 1));
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string JisToShiftJis(std::string_view text) {
  constexpr char kEscape = 27;
  std::string result;
  bool doubleByte = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == kEscape) {
      if (i + 2 < text.size()) {
        const std::string_view sequence = text.substr(i + 1, 2);
        if (sequence == "$B") doubleByte = true;
        else if (sequence == "(B") doubleByte = false;
        i += 3;
      } else {
        ++i;
      }
    } else if (!doubleByte) {
      result += text[i++];
    } else if (i + 1 < text.size()) {
      const unsigned j1 = static_cast<unsigned char>(text[i]), j2 = static_cast<unsigned char>(text[i + 1]);
      const unsigned s1 = (j1 - 1) / 2 + (j1 < 95 ? 113 : 177);
      const unsigned s2 = (j1 % 2 == 0) ? j2 + 126 : j2 + (j2 < 96 ? 31 : 32);
      result += static_cast<char>(s1 & 0xFF);
      result += static_cast<char>(s2 & 0xFF);
      i += 2;
    } else {
      ++i;  // half a character at the end
    }
  }
  return result;
}

namespace {
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string DecodeQ(std::string_view payload) {
  std::string result;
  for (std::size_t i = 0; i < payload.size(); ++i) {
    const char c = payload[i];
    if (c == '_') {
      result += ' ';
    } else if (c == '=' && i + 2 < payload.size() && HexDigitValue(payload[i + 1]) >= 0 &&
               HexDigitValue(payload[i + 2]) >= 0) {
      result += static_cast<char>(HexDigitValue(payload[i + 1]) * 16 + HexDigitValue(payload[i + 2]));
      i += 2;
    } else {
      result += c;
    }
  }
  return result;
}

namespace {

unsigned Base64Value(char c) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t pos = kAlphabet.find(c);
  return pos == std::string_view::npos ? 0 : static_cast<unsigned>(pos);
}

// Groups of four; characters outside the alphabet ("=", "?") count as 0 and
// the zero bytes they make are removed with all others at the end.
std::string DecodeB(std::string_view payloadWithClose) {
  std::string result;
  for (std::size_t i = 0; i + 4 <= payloadWithClose.size(); i += 4) {
    const unsigned x1 = Base64Value(payloadWithClose[i]), x2 = Base64Value(payloadWithClose[i + 1]);
    const unsigned x3 = Base64Value(payloadWithClose[i + 2]), x4 = Base64Value(payloadWithClose[i + 3]);
    result += static_cast<char>((x1 * 4 + x2 / 16) & 0xFF);
    result += static_cast<char>((x2 * 16 + x3 / 4) & 0xFF);
    result += static_cast<char>((x3 * 64 + x4) & 0xFF);
  }
  return result;
}

// The marks of one candidate word, positions from 1; 0 when missing.
struct WordMarks {
  int charsetEnd = 0, letterEnd = 0, closeMark = 0;
  bool WellFormed() const { return charsetEnd > 0 && letterEnd > 0 && closeMark > 0; }
};

WordMarks FindMarks(std::string_view capitals, int start) {
  WordMarks marks;
  marks.charsetEnd = FindFrom("?", capitals, start + 5);
  if (marks.charsetEnd > 0) marks.letterEnd = FindFrom("?", capitals, marks.charsetEnd + 1);
  if (marks.letterEnd > 0) marks.closeMark = FindFrom("?=", capitals, marks.letterEnd + 1);
  return marks;
}

// The bytes of the well-formed word starting at start (after its "=").
std::string DecodeWord(std::string_view text, int start, const WordMarks& marks) {
  auto slice = [&](int from, int to) {  // from..to inclusive, from 1
    return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  };
  const std::string_view charset = slice(start + 2, marks.charsetEnd - 1);
  const char letter = text[static_cast<std::size_t>(marks.charsetEnd)];  // first character after the second "?"
  std::string bytes = (letter == 'Q' || letter == 'q') ? DecodeQ(slice(marks.letterEnd + 1, marks.closeMark - 1))
                                                       : DecodeB(slice(marks.letterEnd + 1, marks.closeMark + 1));
  return SameText(charset, "ISO-2022-JP") ? JisToShiftJis(bytes) : bytes;
}
}  // namespace

std::string DecodeEncodedWords(std::string_view input) {
  std::string text(input);
  std::string capitals = Capitals(text);
  // A malformed WINDOWS candidate must not be found again: the WINDOWS search
  // starts after the last one that failed. Text before it never changes, as
  // every replacement happens at or after the candidate being looked at.
  int windowsFrom = 1;
  auto next = [&](int isoFrom) {
    const int iso = FindFrom("=?ISO", capitals, isoFrom);
    return iso > 0 ? iso : FindFrom("=?WINDOWS", capitals, windowsFrom);
  };
  int p = next(1);
  while (p > 0) {
    const WordMarks marks = FindMarks(capitals, p);
    if (marks.WellFormed()) {
      const std::string bytes = DecodeWord(text, p, marks);
      const auto at = static_cast<std::size_t>(p - 1), length = static_cast<std::size_t>(marks.closeMark + 2 - p);
      text.replace(at, length, bytes);
      capitals.replace(at, length, Capitals(bytes));
    } else if (capitals.compare(static_cast<std::size_t>(p - 1), 9, "=?WINDOWS") == 0) {
      windowsFrom = p + 1;
    }
    p = next(p + 1);
  }
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

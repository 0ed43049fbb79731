/*
 * Implements the shared byte-string helpers: printf formatting, trimming, ASCII case mapping, the
 * process-wide text search mode with the searches that honour it, cutting and splitting text,
 * integer parsing and reading hex bytes. The search mode is one static state written by
 * SetSingleByteTextSearch and SetMultiByteTextSearch. TextPos and TakeUntil read it at each call;
 * TTextSearch records the mode when it is built and reads the lead-byte table at each Find.
 * TryStrToInt is the one parser behind IntOrDefault and StrictInt.
 */
#include "headers/IdGlobal.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The size is measured on a copy because a va_list can be walked only once; the real write below
  // still needs args untouched. A format error gives a negative size and so an empty result.
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  // The buffer size passed is size + 1 because vsnprintf counts the terminating zero, which
  // std::string keeps past its last character.
  if (size > 0) std::vsnprintf(result.data(), result.size() + 1, format, args);
  va_end(args);
  return result;
}

namespace {
// Codes 0 to 32 count as blank, so NUL and every control character are trimmed; bytes above 127
// are not blank, thanks to the unsigned cast.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string Trim(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return std::string(text.substr(first, last - first));
}

std::string_view TrimLeftView(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return text.substr(first);
}

std::string TrimLeft(std::string_view text) { return std::string(TrimLeftView(text)); }

std::string TrimRight(std::string_view text) {
  std::size_t last = text.size();
  while (last > 0 && IsBlank(text[last - 1])) --last;
  return std::string(text.substr(0, last));
}

std::string Capitals(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string Smalls(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// --- Text search mode -------------------------------------------------------

namespace {
struct SearchMode {
  TTextSearchMode mode = TTextSearchMode::SingleByte;
  // Indexed by byte value; all false in single-byte mode, which is why IsLeadByte then answers
  // false.
  std::array<bool, 256> lead{};
};
SearchMode& CurrentMode() {
  // A function-local static: one mode for the whole process, built on first use.
  static SearchMode mode;
  return mode;
}
}  // namespace

void SetSingleByteTextSearch() {
  CurrentMode().mode = TTextSearchMode::SingleByte;
  CurrentMode().lead.fill(false);
}

void SetMultiByteTextSearch(unsigned char firstLeadByte, unsigned char lastLeadByte) {
  SearchMode& m = CurrentMode();
  m.mode = TTextSearchMode::MultiByte;
  m.lead.fill(false);
  // An unsigned counter lets lastLeadByte 0xFF end the loop, where an unsigned char would wrap;
  // when first > last no byte is marked.
  for (unsigned b = firstLeadByte; b <= lastLeadByte; ++b) m.lead[b] = true;
}

TTextSearchMode TextSearchMode() { return CurrentMode().mode; }

bool IsLeadByte(unsigned char byte) { return CurrentMode().lead[byte]; }

int TextPos(std::string_view sub, std::string_view text) {
  if (TextSearchMode() == TTextSearchMode::SingleByte) {
    if (sub.empty()) return 0;
    const std::size_t pos = text.find(sub);
    return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
  }
  // Both texts end at their first zero byte; occurrences starting on a trail byte are skipped.
  sub = sub.substr(0, sub.find('\0'));
  text = text.substr(0, text.find('\0'));
  if (sub.empty()) return 0;
  for (std::size_t i = 0; i + sub.size() <= text.size();) {
    if (text.compare(i, sub.size(), sub) == 0) return static_cast<int>(i) + 1;
    // Stepping over a lead byte keeps every comparison on a character start: with 0x81 a lead
    // byte, "A" is not found in "\x81" "A", because i jumps from 0 to 2.
    i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return 0;
}

TTextSearch::TTextSearch(std::string_view text)
    : text_(text), end_(text.size()), multiByte_(TextSearchMode() == TTextSearchMode::MultiByte) {
  if (multiByte_) end_ = std::min(end_, text.find('\0'));
}

std::size_t TTextSearch::Find(std::string_view sub, std::size_t from) const {
  // from may equal the size; that search then finds nothing.
  if (from > text_.size()) return npos;
  if (!multiByte_) {
    if (sub.empty()) return npos;
    return text_.find(sub, from);
  }
  // Past the first zero byte the text goes on to its next one.
  const std::size_t end = from <= end_ ? end_ : std::min(text_.size(), text_.find('\0', from));
  // As TextPos: occurrences starting on a trail byte are skipped.
  sub = sub.substr(0, sub.find('\0'));
  if (sub.empty()) return npos;
  for (std::size_t i = from; i + sub.size() <= end;) {
    if (text_.compare(i, sub.size(), sub) == 0) return i;
    i += IsLeadByte(static_cast<unsigned char>(text_[i])) ? 2 : 1;
  }
  return npos;
}

std::string TakeUntil(std::string& input, std::string_view delimiter, bool remove, bool caseSensitive) {
  int pos = 0;
  // A lone NUL delimiter is searched directly: multi-byte TextPos would cut it at its zero byte to
  // an empty text and find nothing.
  if (delimiter.size() == 1 && delimiter[0] == '\0') {
    const std::size_t p = input.find('\0');
    pos = p == std::string::npos ? 0 : static_cast<int>(p) + 1;
  } else if (caseSensitive) {
    pos = TextPos(delimiter, input);
  } else {
    // Capitals keeps the length, so the position found in the copies holds for input.
    pos = TextPos(Capitals(delimiter), Capitals(input));
  }
  if (pos == 0) {
    std::string all = input;
    if (remove) input.clear();
    return all;
  }
  std::string head = input.substr(0, static_cast<std::size_t>(pos - 1));
  // Drops the head and the delimiter: input "a: b" with ": " gives pos 2, head "a", erases 3 bytes
  // and leaves "b".
  if (remove) input.erase(0, static_cast<std::size_t>(pos - 1) + delimiter.size());
  return head;
}

int IndexOfText(std::string_view text, const TStrings& list, bool caseSensitive) {
  for (int i = 0; i < list.Count(); ++i) {
    if (caseSensitive ? list[i] == text : SameText(list[i], text)) return i;
  }
  return -1;
}

void SplitCommaList(TStrings& lines, std::string_view text) {
  lines.Clear();
  std::string item;
  // A comma splits unless exactly one quote has been seen in the item: `"a,b",c` keeps "a,b" whole
  // at the first comma and splits at the second, where the count is 2.
  int quotes = 0;
  auto flush = [&] {
    std::string trimmed = Trim(item);
    if (!trimmed.empty()) lines.Add(std::move(trimmed));
    item.clear();
    quotes = 0;
  };
  for (char c : text) {
    if (c == '"') ++quotes;
    if (c == ',' && quotes != 1) {
      flush();
      continue;
    }
    item += c;
  }
  flush();
}

bool TryStrToInt(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "$", is rejected.
  if (i >= text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    const int digit = HexDigitValue(c);
    if (digit < 0 || digit >= static_cast<int>(base)) return false;
    v = v * base + digit;
    // Stopping once the magnitude passes 2^32 keeps v * base from overflowing for long digit
    // strings.
    if (v > 0x100000000LL) return false;
  }
  // Hexadecimal or decimal, the signed value must fit 32 bits: "$FFFFFFFF" does not.
  if (v > static_cast<long long>(INT_MAX) + (negative ? 1 : 0)) return false;
  value = static_cast<int>(negative ? -v : v);
  return true;
}

int IntOrDefault(std::string_view text, int defaultValue) {
  int value;
  return TryStrToInt(text, value) ? value : defaultValue;
}

int StrictInt(std::string_view text) {
  int value;
  if (!TryStrToInt(text, value)) throw EConvertError(Format(RSIdText::InvalidInteger, std::string(text).c_str()));
  return value;
}

int HexByteAt(std::string_view text, std::size_t pos) {
  // -1 when pos is at or past the end or fewer than two bytes remain.
  if (pos >= text.size() || text.size() - pos < 2) return -1;
  const int high = HexDigitValue(text[pos]);
  const int low = HexDigitValue(text[pos + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

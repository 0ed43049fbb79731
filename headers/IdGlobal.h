#pragma once
// Shared text helpers. Texts are 8-bit byte strings; positions count bytes
// from 1 and 0 means "not found".
#include <array>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "headers/IdClasses.h"

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Removes every character with a code from 0 to 32 at both ends / the left / the right end.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// TrimLeft without a copy: the view of text that TrimLeft would return.
std::string_view TrimLeftView(std::string_view text);

// Changes only the letters a to z into A to Z.
std::string Capitals(std::string_view text);
// Changes only the letters A to Z into a to z.
std::string Smalls(std::string_view text);
// Equality ignoring the case of the letters A to Z.
bool SameText(std::string_view a, std::string_view b);

// --- Text search mode -------------------------------------------------------
// On a double-byte character set (Big5) a search must not find an occurrence
// that begins on the second byte of a character. The mode is chosen once at
// start-up (see platform/IdCodePage.h); tests set it explicitly.
enum class TTextSearchMode { SingleByte, MultiByte };
void SetSingleByteTextSearch();
// Multi-byte search with the lead bytes first..last (Big5: 0x81..0xFE).
void SetMultiByteTextSearch(unsigned char firstLeadByte, unsigned char lastLeadByte);
TTextSearchMode TextSearchMode();
// Whether the byte starts a double-byte character in the current mode
// (always false in single-byte mode).
bool IsLeadByte(unsigned char byte);

// TextPos over one text searched many times from left to right: where the
// text ends (at its first zero byte, in multi-byte mode) is found once, not
// at every search, so a scan over the whole text costs time in proportion to
// its length. Find(sub, from) is TextPos(sub, text from from on) as a 0-based
// position in text, npos when there is none.
class TTextSearch {
public:
  static constexpr std::size_t npos = std::string_view::npos;
  explicit TTextSearch(std::string_view text);
  std::size_t Find(std::string_view sub, std::size_t from) const;

private:
  std::string_view text_;
  std::size_t end_;  // multi-byte mode: the first zero byte (or the size)
  bool multiByte_;
};

// Position of the first occurrence of sub in text, 0 when none or sub is empty.
int TextPos(std::string_view sub, std::string_view text);

// The part of input before the first occurrence of delimiter; with remove,
// that part and the delimiter are taken off the front of input. A missing or
// empty delimiter takes all of input. Without caseSensitive the texts are
// compared in capitals.
std::string TakeUntil(std::string& input, std::string_view delimiter, bool remove = true,
                      bool caseSensitive = true);

// 0-based index of the first list element equal to text, or -1. Without
// caseSensitive the letters A to Z compare without regard to case, standing
// for the locale's case-insensitive comparison (the lists searched are ASCII).
int IndexOfText(std::string_view text, const TStrings& list, bool caseSensitive = false);

// Clears lines, cuts text at commas (not while exactly one double quote has
// been seen in the current item) and adds each item trimmed, unless empty.
void SplitCommaList(TStrings& lines, std::string_view text);

// Integer conversion: optional leading blanks and sign, decimal digits, or
// hexadecimal digits after "$", x, X, 0x or 0X, running to the end, fitting
// a signed 32-bit integer.
bool TryStrToInt(std::string_view text, int& value);
int IntOrDefault(std::string_view text, int defaultValue);
// Raises EConvertError "'%s' is not a valid integer value".
int StrictInt(std::string_view text);

// --- Hexadecimal digits ------------------------------------------------------
namespace IdHexDetail {
constexpr std::array<signed char, 256> MakeHexDigitTable() {
  std::array<signed char, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<signed char>(i);
  for (int i = 0; i < 6; ++i) {
    table['A' + i] = static_cast<signed char>(10 + i);
    table['a' + i] = static_cast<signed char>(10 + i);
  }
  return table;
}
inline constexpr std::array<signed char, 256> kHexDigitValues = MakeHexDigitTable();
}  // namespace IdHexDetail

// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other byte.
// A table look-up: the quoted-printable decoder calls it for every escape.
inline int HexDigitValue(char c) { return IdHexDetail::kHexDigitValues[static_cast<unsigned char>(c)]; }

// The byte written as two hexadecimal digits at pos in text ("%41", "=41" at
// pos 1 give 0x41); -1 when the two bytes there are not both hex digits or
// text ends before them.
int HexByteAt(std::string_view text, std::size_t pos);

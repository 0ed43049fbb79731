#pragma once
// RFC 2047 encoded words in header values ("=?charset?B?...?=").
//
// Only words whose charset begins with ISO or WINDOWS (any letter case) are
// decoded; their bytes go into the text unchanged, except that ISO-2022-JP is
// converted to Shift_JIS. Words in any other charset (Big5, UTF-8, ...) stay
// encoded: the window decodes Big5 subjects itself.
#include <string>
#include <string_view>

// Replaces the ISO... words, left to right, then the WINDOWS... words, left to
// right, by their bytes, and finally removes every zero byte from the text.
// The letter Q decodes quoted-printable with "_" for a blank; any other letter
// decodes Base64 (with or without the "=" padding). Text between words, white
// space between adjacent words included, stays as it is. A word without its
// three "?" and the closing "?=" stays in place. Never raises: a Q escape that
// is not two hexadecimal digits ("=ZZ") stays as its literal characters.
std::string DecodeEncodedWords(std::string_view text);

// The Q form of an encoded word's text: quoted-printable with "_" for a
// blank. An "=" that does not start two hexadecimal digits stands for itself,
// so a malformed escape such as "=ZZ" stays literal instead of failing the
// whole header. Never raises.
std::string DecodeQ(std::string_view payload);
// Converts ISO-2022-JP bytes to Shift_JIS: ESC "$B" starts double-byte JIS X
// 0208 pairs, ESC "(B" returns to single bytes; other escapes are dropped.
std::string JisToShiftJis(std::string_view text);

// Position (from 1) of the first byte-exact occurrence of sub in text that
// begins at or after start; 0 when there is none.
int FindFrom(std::string_view sub, std::string_view text, int start);

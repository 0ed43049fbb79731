#pragma once
// Mail texts travel as bytes in the charset their sender chose (Big5 for the
// most part); the front ends convert them to UTF-8 only at the moment they
// show them. Conversion is glibc iconv. ASCII passes through unchanged.
#include <string>
#include <string_view>

// The UTF-8 form of bytes in the named charset ("BIG5", "ISO-8859-1",
// "UTF-8", ...; any name iconv knows, letter case ignored). Every byte sequence
// that is not valid in the charset (a stray lead byte, a character cut off at
// the end) becomes one U+FFFD and the conversion goes on after it. A charset
// iconv does not know keeps ASCII and turns every other byte into U+FFFD.
// Never throws for bad input.
std::string CharsetToUtf8(std::string_view bytes, std::string_view charset);

// CharsetToUtf8 from "BIG5".
std::string Big5ToUtf8(std::string_view big5);

// The Big5 form of UTF-8 text, for messages built from Unicode texts (a
// chosen file name); a character Big5 lacks becomes "?".
std::string Utf8ToBig5(std::string_view utf8);

#pragma once
// Header values in UTF-8, for readers that show Unicode: every RFC 2047
// encoded word decoded, whatever its charset.
#include <string>
#include <string_view>

// The value with every encoded word "=?charset?B|Q?text?=" decoded and
// converted to UTF-8 (an RFC 2231 language suffix "charset*lang" is ignored).
// As RFC 2047 says, white space between two encoded words is dropped, and
// adjacent words of one charset are joined before conversion, so a character
// split across two words comes out whole. Base64 without its "=" padding is
// accepted. A word that does not decode (bad Base64) stays as it is. Text
// outside the words stays; when it is not valid UTF-8 it is read in
// fallbackCharset (Big5 unless the caller knows better, e.g. the charset of
// the message's Content-Type).
// Invalid bytes of a charset become U+FFFD. Never throws.
std::string DecodeHeaderToUtf8(std::string_view value, std::string_view fallbackCharset = "BIG5");

// DecodeHeaderToUtf8 where the result does not hang on a guess: with a
// charset iconv knows, its bytes are read in it; without one, a value that is
// valid UTF-8 (ASCII, encoded words) needs none. Empty otherwise: the reader
// of the value then chooses (the front ends use their fallback charset
// setting), not reception.
std::string HeaderToUtf8WithoutGuess(std::string_view value, std::string_view charset);

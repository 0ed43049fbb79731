#pragma once
// Mail texts travel as Big5 bytes; the window converts them to Unicode only
// at the moment it shows them. ASCII passes through unchanged.
#include <QString>
#include <string>
#include <string_view>

// The UTF-8 form of Big5 bytes (glibc iconv, "BIG5"). Every byte sequence that
// is not Big5 (a stray lead byte, a byte Big5 does not use, a character cut
// off at the end) becomes one U+FFFD and the conversion goes on after it.
// Never throws for bad input.
std::string Big5ToUtf8(std::string_view big5);

// The same, as a QString for a widget.
QString Big5ToQString(std::string_view big5);

// The Big5 form of UTF-8 text, for messages the window builds from Unicode
// texts (a chosen file name); a character Big5 lacks becomes "?".
std::string Utf8ToBig5(std::string_view utf8);

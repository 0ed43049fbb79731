#pragma once
// Header values as a reader expects them in UTF-8: every RFC 2047 encoded
// word decoded, whatever its charset, and the Date as Unix seconds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/common/DisplayText.h"

// The value with every encoded word "=?charset?B|Q?text?=" decoded and
// converted to UTF-8 (an RFC 2231 language suffix "charset*lang" is ignored).
// As RFC 2047 says, white space between two encoded words is dropped, and
// adjacent words of one charset are joined before conversion, so a character
// split across two words comes out whole. Base64 without its "=" padding is
// accepted. A word that does not decode (bad Base64) stays as it is. Text
// outside the words stays; when it is not valid UTF-8 it is read in
// fallbackCharset. Invalid bytes of a charset become U+FFFD. Never throws.
std::string DecodeHeaderToUtf8(std::string_view value, std::string_view fallbackCharset = FallbackCharset());

// Unix seconds of a Date header value: the date-time as written, taken to UTC
// with its zone (numeric "+hhmm", or a name of RFC 822: UT, GMT, Z, EST, EDT,
// CST, CDT, MST, MDT, PST, PDT; no zone or another name counts as UTC).
// Nothing when the date or the time cannot be read. Never throws.
std::optional<std::int64_t> DateEpoch(std::string_view value);

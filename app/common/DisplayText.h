#pragma once
// Message texts as both front ends show them: bytes in the charset a message
// declares (or in none) converted to UTF-8, and dates written for people.
#include <string>
#include <string_view>

// The charset 8-bit text is read in when it is not valid UTF-8 and nothing
// declares another: by default the window's own charset, Big5; the setting
// FallbackCharset of the settings file may name another. Both front ends set
// it once at start; every display text below uses it unless told otherwise.
inline constexpr std::string_view kDefaultFallbackCharset = "BIG5";
std::string_view FallbackCharset();
// An empty name restores the default.
void SetFallbackCharset(std::string_view charset);

// The charset parameter of a Content-Type value ("text/plain; charset=big5"
// -> "big5"), unquoted; empty when there is none.
std::string CharsetParameter(std::string_view contentType);

// Text bytes as UTF-8. A declared charset converts them; without one (or with
// "us-ascii" on bytes that are not ASCII, a common mislabel) they are taken as
// UTF-8 when they are valid UTF-8, else read in fallbackCharset. Bytes that do
// not convert become U+FFFD. Never throws.
std::string TextToUtf8(std::string_view bytes, std::string_view charset,
                       std::string_view fallbackCharset = FallbackCharset());

// The local date-time as ISO 8601 ("2026-12-16T09:15:00"); empty for 0.
std::string IsoDateTime(double dateTime);

// The local date-time as a list shows it, "2026-12-16 09:15"; empty for 0.
std::string DateTimeText(double dateTime);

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

// Text bytes as UTF-8. A declared charset converts them; without one (or with
// "us-ascii" on bytes that are not ASCII, a common mislabel) they are taken as
// UTF-8 when they are valid UTF-8, else read in fallbackCharset. Bytes that do
// not convert become U+FFFD. Never throws.
std::string TextToUtf8(std::string_view bytes, std::string_view charset,
                       std::string_view fallbackCharset = FallbackCharset());

// A text a server sent (a refusal's reason, a failure message quoting one)
// as UTF-8: servers write UTF-8 or the mailbox's own charset, so valid UTF-8
// is taken as it is and anything else is read in fallbackCharset. Texts of
// our own around it (a file name, a fixed message) are UTF-8 or ASCII and
// pass unchanged. Every front end shows a server's text through this.
std::string ServerTextToUtf8(std::string_view text, std::string_view fallbackCharset = FallbackCharset());

// The local date-time as ISO 8601 ("2026-12-16T09:15:00"); empty for 0.
std::string IsoDateTime(double dateTime);

// The local date-time as a list shows it, "2026-12-16 09:15"; empty for 0.
std::string DateTimeText(double dateTime);

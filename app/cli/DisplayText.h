#pragma once
// Message texts converted for a UTF-8 terminal.
#include <string>
#include <string_view>

// The charset parameter of a Content-Type value ("text/plain; charset=big5"
// -> "big5"), unquoted; empty when there is none.
std::string CharsetParameter(std::string_view contentType);

// Bytes in the named charset as UTF-8; Big5 when charset is empty.
std::string TextToUtf8(std::string_view bytes, std::string_view charset);

// The local date-time as ISO 8601 ("2026-12-16T09:15:00"); empty for 0.
std::string IsoDateTime(double dateTime);

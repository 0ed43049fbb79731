#pragma once
// Header values as a reader expects them in UTF-8: every RFC 2047 encoded
// word decoded, whatever its charset, and the Date as Unix seconds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/common/DisplayText.h"
#include "coders/IdHeaderUnicode.h"  // DecodeHeaderToUtf8
#include "headers/IdInternetDate.h"

// Unix seconds of a Date header value: the date-time as written, taken to UTC
// with its zone (ParseZone: numeric "+hhmm", or a North American or UTC name;
// no zone or another name counts as UTC).
// Nothing when the date or the time cannot be read. Never throws.
std::optional<std::int64_t> DateEpoch(std::string_view value);
// The same of a Date value already read.
std::optional<std::int64_t> EpochOf(const TInternetDate& date);

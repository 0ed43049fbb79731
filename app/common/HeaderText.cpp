/*
 * Turns a Date value into Unix seconds: the days since UnixEpochDay times 86400, rounded to the
 * nearest second; an unread date gives nothing.
 */
#include "app/common/HeaderText.h"

#include <cmath>

#include "headers/IdDateTime.h"
#include "headers/IdInternetDate.h"

std::optional<std::int64_t> DateEpoch(std::string_view value) { return EpochOf(ReadInternetDate(value)); }

std::optional<std::int64_t> EpochOf(const TInternetDate& date) {
  if (!date.Read) return std::nullopt;
  return static_cast<std::int64_t>(std::llround((date.Utc - UnixEpochDay) * 86400.0));
}

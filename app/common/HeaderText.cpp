#include "app/common/HeaderText.h"

#include <cmath>

#include "headers/IdDateTime.h"
#include "headers/IdInternetDate.h"

std::optional<std::int64_t> DateEpoch(std::string_view value) {
  std::string text(value);
  const TDateTime written = ScanDateTime(text);
  if (written == 0) return std::nullopt;
  const TDateTime utc = written - ParseZone(text);
  return static_cast<std::int64_t>(std::llround((utc - UnixEpochDay) * 86400.0));
}

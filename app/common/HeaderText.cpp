#include "app/common/HeaderText.h"

#include <cmath>
#include <vector>

#include "platform/IdCharset.h"
#include "app/common/DisplayText.h"
#include "coders/IdCoderMIME.h"
#include "headers/IdCoderHeader.h"
#include "headers/IdDateTime.h"
#include "headers/IdGlobal.h"
#include "headers/IdInternetDate.h"

namespace {

// The zone after the date-time, as a fraction of a day east of UTC.
TDateTime ZoneOffset(std::string_view rest) {
  struct TZoneName {
    std::string_view Name;
    int Hours;
  };
  static constexpr TZoneName kZones[] = {{"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"Z", 0},   {"EST", -5},
                                         {"EDT", -4}, {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6},
                                         {"PST", -8}, {"PDT", -7}};
  const std::string zone = Trim(rest);
  const std::string name = zone.substr(0, zone.find_first_of(" \t("));
  for (const TZoneName& known : kZones)
    if (SameText(name, known.Name)) return known.Hours / 24.0;
  return ParseZoneOffset(zone);
}

}  // namespace

std::optional<std::int64_t> DateEpoch(std::string_view value) {
  std::string text(value);
  const TDateTime written = ScanDateTime(text);
  if (written == 0) return std::nullopt;
  const TDateTime utc = written - ZoneOffset(text);
  return static_cast<std::int64_t>(std::llround((utc - UnixEpochDay) * 86400.0));
}

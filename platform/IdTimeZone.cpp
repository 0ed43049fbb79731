#include "platform/IdTimeZone.h"

#include <cmath>
#include <ctime>

#include "headers/IdDateTime.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

namespace {
[[noreturn]] void Fail() { throw EIdFailedToRetreiveTimeZoneInfo(RSIdText::FailedTimeZoneInfo); }

TDateTime OffsetAt(std::time_t instant) {
  tzset();  // pick up a changed TZ
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) Fail();
  const long minutes = local.tm_gmtoff / 60;
  return static_cast<TDateTime>(minutes) / 1440.0;
}
}  // namespace

TDateTime LocalUtcOffset() { return OffsetAt(std::time(nullptr)); }

TDateTime LocalUtcOffset(TDateTime utcInstant) {
  const double seconds = std::round((utcInstant - UnixEpochDay) * 86400.0);
  // Far beyond any calendar date: no zone information can exist for it.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14) Fail();
  return OffsetAt(static_cast<std::time_t>(seconds));
}

#include "platform/IdTimeZone.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

#include "headers/IdDateTime.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

namespace {
[[noreturn]] void Fail() { throw EIdFailedToRetreiveTimeZoneInfo(RSIdText::FailedTimeZoneInfo); }

// Loads the zone (tzset) when TZ changed since the last load, or when the
// last load is an hour old. Without TZ the C library would read
// /etc/localtime again on every call, once for each date a listing shows; a
// window left open for days still follows a zone changed on the system
// within the hour.
void LoadZoneWhenChanged() {
  constexpr std::time_t kReloadSeconds = 3600;
  static std::mutex guard;
  static bool loaded = false;
  static std::optional<std::string> loadedTz;
  static std::time_t loadedAt = 0;
  const std::lock_guard<std::mutex> lock(guard);
  const char* tz = std::getenv("TZ");
  const std::time_t now = std::time(nullptr);
  const bool sameTz = loadedTz ? tz != nullptr && *loadedTz == tz : tz == nullptr;
  if (loaded && sameTz && now - loadedAt < kReloadSeconds && now >= loadedAt) return;
  tzset();
  loaded = true;
  loadedTz = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
  loadedAt = now;
}

TDateTime OffsetAt(std::time_t instant) {
  LoadZoneWhenChanged();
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

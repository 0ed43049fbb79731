#pragma once
// The local time zone, from the C library (TZ, or /etc/localtime).
#include "headers/IdClasses.h"

// The local offset from UTC now, as a signed fraction of a day (positive east
// of UTC: eight hours east is 8/24), daylight saving included when in effect.
// The zone is loaded once, and again when TZ changes or an hour after the
// last load. Whole minutes only: the seconds of an old local mean time are
// dropped.
// Raises EIdFailedToRetreiveTimeZoneInfo "Failed attempting to retrieve time
// zone information." when the system cannot say.
TDateTime LocalUtcOffset();

// The local offset from UTC in effect at the given instant (a UTC date-time),
// so that a date from the other side of a daylight-saving change converts with
// its own offset. Raises like LocalUtcOffset(), also for an instant the
// system cannot represent.
TDateTime LocalUtcOffset(TDateTime utcInstant);

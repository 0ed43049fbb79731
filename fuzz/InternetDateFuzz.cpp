// Date header parsing: any bytes give a finite date-time and never raise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "headers/IdDateTime.h"
#include "headers/IdInternetDate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // a zone with daylight saving
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TDateTime value = ParseInternetDate(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!std::isfinite(value)) __builtin_trap();
  (void)TimeOfDayText(value);
  return 0;
}

// Parameters of MIME header values (plain, quoted, RFC 2231 sections):
// returns for any bytes, in time that grows with the value's length.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "headers/IdHeaderParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  for (std::string_view name : {"name", "filename", "charset", "boundary"}) {
    const auto parameter = FindHeaderParameter(value, name);
    if (parameter && parameter->Value.size() > value.size()) __builtin_trap();
  }
  return 0;
}

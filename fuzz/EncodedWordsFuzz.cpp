// Encoded-word decoding of a header value: must return for any bytes, and the
// result never holds a zero byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "headers/IdCoderHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string decoded = DecodeEncodedWords(std::string_view(reinterpret_cast<const char*>(data), size));
  if (decoded.find('\0') != std::string::npos) __builtin_trap();
  (void)JisToShiftJis(decoded);
  return 0;
}

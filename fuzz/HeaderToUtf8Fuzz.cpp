// Header values decoded for display: any bytes give valid UTF-8, in time
// that grows with the length of the value only (the fuzzer's time-out and
// long inputs find a rescan).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "coders/IdHeaderUnicode.h"
#include "platform/IdCharset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr std::string_view kFallbacks[] = {"BIG5", "ISO-8859-1", "UTF-8", "ISO-2022-JP"};
  const std::string_view fallback = kFallbacks[data[0] % 4];
  const std::string decoded = DecodeHeaderToUtf8(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), fallback);
  if (!IsValidUtf8(decoded)) __builtin_trap();
  return 0;
}

// Text bound for a terminal: whatever the bytes, the output is valid UTF-8
// and holds no control byte (but tab, and line feed in a body) and none of
// the characters that steer a terminal or the text's direction.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/common/TerminalText.h"
#include "platform/IdCharset.h"

namespace {

bool Steers(std::string_view text, TTerminalTextMode mode) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t' && !(byte == '\n' && mode == ttBody)) || byte == 0x7F) return true;
  }
  // C1 controls (U+0080 to U+009F) and the bidi embeddings, overrides and isolates.
  for (std::string_view steering : {"\xC2\x80", "\xC2\x9B", "\xC2\x9F", "\xE2\x80\xAE", "\xE2\x80\xAA", "\xE2\x81\xA6"})
    if (text.find(steering) != std::string_view::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const TTerminalTextMode mode = (data[0] & 1) ? ttBody : ttLine;
  const std::string shown = TerminalText(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), mode);
  if (!IsValidUtf8(shown) || Steers(shown, mode)) __builtin_trap();
  return 0;
}

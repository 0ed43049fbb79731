#include "app/common/TerminalText.h"

#include <cstdint>

#include "platform/IdCharset.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

void AppendCodePointEscape(std::string& out, std::uint32_t code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0x0F];
}

bool IsSteeringCodePoint(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string TerminalText(std::string_view utf8, TTerminalTextMode mode) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      const bool shown = (byte >= 0x20 && byte != 0x7F) || byte == '\t' || (byte == '\n' && mode == ttBody);
      if (shown)
        out += static_cast<char>(byte);
      else
        AppendByteEscape(out, byte);
      ++i;
      continue;
    }
    const auto [length, code] = DecodeUtf8(utf8.substr(i));
    if (length == 0) {
      AppendByteEscape(out, byte);
      ++i;
    } else {
      if (IsSteeringCodePoint(code))
        AppendCodePointEscape(out, code);
      else
        out.append(utf8.substr(i, length));
      i += length;
    }
  }
  return out;
}

/*
 * Escapes steering characters and invalid UTF-8 bytes for terminal display: runs of printable
 * ASCII are copied in bulk, and every other position is decoded as one character and either copied
 * or written as a visible escape.
 */
#include "app/common/TerminalText.h"

#include <cstdint>

#include "app/common/SteeringCharacters.h"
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

std::size_t PrintableAsciiRun(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && text[length] >= 0x20 && text[length] < 0x7F) ++length;
  return length;
}

}  // namespace

std::string TerminalText(std::string_view utf8, TTerminalTextMode mode) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Printable ASCII, most of any text, is never a steering character.
    const std::size_t plain = PrintableAsciiRun(utf8.substr(i));
    out.append(utf8.substr(i, plain));
    i += plain;
    if (i == utf8.size()) break;
    const auto [length, code] = DecodeUtf8(utf8.substr(i));
    const bool kept = code == '\t' || (code == '\n' && mode == ttBody);
    // A length of 0 means the byte starts no valid sequence: it is escaped alone and the scan
    // moves on by one byte.
    if (length == 0)
      AppendByteEscape(out, static_cast<unsigned char>(utf8[i]));
    else if (!IsSteeringCharacter(code) || kept)
      out.append(utf8.substr(i, length));
    else if (code < 0x80)
      AppendByteEscape(out, static_cast<unsigned char>(code));
    else
      AppendCodePointEscape(out, code);
    i += length == 0 ? 1 : length;
  }
  return out;
}

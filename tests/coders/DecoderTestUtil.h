#pragma once
// Small helpers for the content decoder tests.
#include <string>
#include <string_view>

#include "headers/IdClasses.h"

// Runs a "decode into this stream" call on a fresh string stream and returns its bytes.
template <class Decode>
std::string Collect(Decode decode) {
  TStringStream stream;
  decode(stream);
  return stream.DataString();
}

// Hexadecimal form of bytes, for readable failure messages.
inline std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

#pragma once
// Zero-padded decimal numbers for fixed-width texts (dates, times) written
// many times over, as printf's "%0*d" writes them, without printf's cost.
#include <initializer_list>
#include <string>

#include "headers/IdGlobal.h"

// Appends value with at least width digits, zeros in front.
inline void AppendZeroPadded(std::string& out, int value, int width) {
  if (value < 0) {
    out += Format("%0*d", width, value);
    return;
  }
  char digits[16];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int pad = length; pad < width; ++pad) out += '0';
  while (length > 0) out += digits[--length];
}

// Appends values, each as AppendZeroPadded writes it, separator between two.
inline void AppendZeroPaddedJoined(std::string& out, std::initializer_list<int> values, int width, char separator) {
  bool first = true;
  for (const int value : values) {
    if (!first) out += separator;
    first = false;
    AppendZeroPadded(out, value, width);
  }
}

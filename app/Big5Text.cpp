/*
 * Converts Big5 bytes to UTF-8, then to a QString with the UTF-8 length given explicitly.
 */
#include "app/Big5Text.h"

QString Big5ToQString(std::string_view big5) {
  const std::string utf8 = Big5ToUtf8(big5);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

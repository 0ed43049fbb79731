/*
 * Passes outside text through TerminalText, as one line or as a body, and makes the UTF-8 result a
 * QString.
 */
#include "app/OutsideText.h"

#include <string>

#include "app/common/TerminalText.h"

namespace {
// The explicit length keeps the whole byte string, embedded NUL bytes included.
QString ToQString(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
}  // namespace

QString OutsideLine(std::string_view utf8) { return ToQString(TerminalText(utf8, ttLine)); }

QString OutsideLines(std::string_view utf8) { return ToQString(TerminalText(utf8, ttBody)); }

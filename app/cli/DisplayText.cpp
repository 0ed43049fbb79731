/*
 * Helpers that turn header values and dates into text for a UTF-8 terminal.
 */
#include "app/cli/DisplayText.h"

#include "platform/IdCharset.h"
#include "headers/IdDateTime.h"
#include "headers/IdGlobal.h"

std::string CharsetParameter(std::string_view contentType) {
  const std::string lower = Smalls(contentType);
  const std::size_t key = lower.find("charset=");
  if (key == std::string::npos) return {};
  // The 8 skips "charset=": for text/plain; charset="big5"; x=1 the cut at ';' leaves "big5" in
  // quotes, then big5.
  std::string value(contentType.substr(key + 8));
  value = value.substr(0, value.find(';'));
  value = Trim(value);
  if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.find('"', 1) - 1);
  return Trim(value);
}

std::string TextToUtf8(std::string_view bytes, std::string_view charset) {
  return CharsetToUtf8(bytes, charset.empty() ? std::string_view("BIG5") : charset);
}

std::string IsoDateTime(double dateTime) {
  // 0 stands for no date, so nothing is printed rather than day 0.
  if (dateTime == 0) return {};
  const TDateTimeParts parts = DecodeDateTime(dateTime);
  return Format("%04d-%02d-%02dT%02d:%02d:%02d", parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute,
                parts.Second);
}

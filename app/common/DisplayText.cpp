/*
 * Converts message and server text to UTF-8 and writes dates for display. One fallback charset is
 * shared process-wide in a function-local static; the setter changes it and the getter reads it.
 * TextToUtf8 chooses between a declared charset, valid UTF-8 kept as it is, and the fallback.
 * ServerTextToUtf8 is the undeclared case. Both date writers share DateAndMinute.
 */
#include "app/common/DisplayText.h"

#include "platform/IdCharset.h"
#include "headers/IdDateTime.h"
#include "headers/IdGlobal.h"
#include "headers/IdPaddedDigits.h"

namespace {
std::string& FallbackSetting() {
  static std::string charset(kDefaultFallbackCharset);
  return charset;
}
}  // namespace

std::string_view FallbackCharset() { return FallbackSetting(); }

void SetFallbackCharset(std::string_view charset) {
  // An empty name restores the default, and any other name is trimmed before it is kept.
  FallbackSetting() = charset.empty() ? std::string(kDefaultFallbackCharset) : Trim(charset);
}

std::string TextToUtf8(std::string_view bytes, std::string_view charset, std::string_view fallbackCharset) {
  // A declared charset may be 7-bit and stateful (ISO-2022-JP, UTF-7): only
  // undeclared ASCII passes as it is.
  const bool declared = !charset.empty() && !SameText(charset, "us-ascii");
  if (declared) return CharsetToUtf8(bytes, charset);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return CharsetToUtf8(bytes, fallbackCharset);
}

std::string ServerTextToUtf8(std::string_view text, std::string_view fallbackCharset) {
  return TextToUtf8(text, {}, fallbackCharset);
}

namespace {

// "2026-12-16", then separator and "09:15".
std::string DateAndMinute(const TDateTimeParts& parts, char separator) {
  std::string text;
  AppendZeroPadded(text, parts.Year, 4);
  text += '-';
  AppendZeroPaddedJoined(text, {parts.Month, parts.Day}, 2, '-');
  text += separator;
  AppendZeroPaddedJoined(text, {parts.Hour, parts.Minute}, 2, ':');
  return text;
}

}  // namespace

std::string IsoDateTime(double dateTime) {
  // A date-time of 0 is taken as no date and gives empty text; otherwise seconds are appended, as
  // in "2026-12-16T09:15:00".
  if (dateTime == 0) return {};
  const TDateTimeParts parts = DecodeDateTime(dateTime);
  std::string text = DateAndMinute(parts, 'T');
  text += ':';
  AppendZeroPadded(text, parts.Second, 2);
  return text;
}

std::string DateTimeText(double dateTime) {
  if (dateTime == 0) return {};
  return DateAndMinute(DecodeDateTime(dateTime), ' ');
}

/*
 * Formats byte counts and download progress for the window's status line, building the progress
 * text from GroupedCount and DownloadPercent.
 */
#include "app/TransferText.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>

namespace {
constexpr const char* kStopHint = "　按 Esc 停止";
}  // namespace

std::string GroupedCount(std::int64_t count) {
  const std::string digits = std::to_string(count < 0 ? -count : count);
  std::string grouped = count < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits from it to the end number a multiple of three:
    // in 1234567 that is before the 2 (six digits) and before the 5 (three digits).
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string ByteSizeText(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " 位元組";
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  // One decimal below 10: 1536 bytes is 1.5 and shows 1.5 KB, while 20480 bytes is 20 and shows 20
  // KB.
  std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  return text;
}

int DownloadPercent(std::int64_t bytes, std::int64_t size) {
  if (size <= 0 || bytes <= 0) return 0;
  // Uses truncating division capped at 100, so 12345 of 50000 gives 24.
  return static_cast<int>(std::min<std::int64_t>(100, bytes * 100 / size));
}

std::string DownloadProgressText(std::int64_t bytes, std::int64_t size) {
  std::string text = "下載中：" + GroupedCount(bytes);
  if (size > 0)
    text += " / " + GroupedCount(size) + " 位元組（" + std::to_string(DownloadPercent(bytes, size)) + "%）";
  else
    text += " 位元組";
  return text + kStopHint;
}

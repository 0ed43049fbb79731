#pragma once
// Byte counts as the window shows them (UTF-8 texts).
#include <cstdint>
#include <string>

// A count with thousands separators: 1234567 -> "1,234,567".
std::string GroupedCount(std::int64_t count);

// The size of a file: "512 位元組" below 1 KiB, else "1.5 KB", "12 KB",
// "3.4 MB", "2.0 GB" (one decimal below 10, none from 10 on).
std::string ByteSizeText(std::int64_t bytes);

// The status line during a download: "下載中：12,345 / 50,000 位元組（24%）"
// when the size is known (size > 0; the percentage stops at 100), else
// "下載中：12,345 位元組"; both end with how to stop it.
std::string DownloadProgressText(std::int64_t bytes, std::int64_t size);

// The percentage of size that bytes make, 0 to 100 (0 when size <= 0).
int DownloadPercent(std::int64_t bytes, std::int64_t size);

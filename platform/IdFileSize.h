#pragma once
// The size of a file on disk.
#include <cstdint>
#include <string>

// The size in bytes of the file at path; -1 when it cannot be read (gone,
// not reachable), which no file's size can be.
std::int64_t FileSize(const std::string& path);

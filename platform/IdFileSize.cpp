/*
 * stat follows a symbolic link, so the size returned is its target's; a failing stat gives -1.
 */
#include "platform/IdFileSize.h"

#include <sys/stat.h>

std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

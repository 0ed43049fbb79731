#include "platform/IdTempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

namespace {

// Names tried before giving up when every one is taken.
constexpr int kMaxAttempts = 65536;

// A number per attempt: a random start per process, then counting up, so
// that names rarely collide even between processes sharing the folder.
std::uint32_t NextUniqueNumber() {
  static std::atomic<std::uint32_t> next{std::random_device{}()};
  std::uint32_t n = next.fetch_add(1);
  return n == 0 ? next.fetch_add(1) : n;
}

std::string CandidatePath(const std::string& folder) {
  return folder + std::string(kTempFilePrefix, 3) + Format("%X", static_cast<unsigned>(NextUniqueNumber())) + ".TMP";
}

}  // namespace

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string NewTempFileName(const std::string& folder) {
  std::string base = folder.empty() ? TempFolder() : folder;
  if (base.back() != '/') base += '/';
  std::string path;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    path = CandidatePath(base);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  throw EFCreateError(Format(RSIdText::FCreateError, path.c_str(), std::strerror(errno)));
}

#include "app/cli/AttachmentSaver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "app/cli/CliTexts.h"
#include "app/common/SavedFileName.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "platform/IdFileSize.h"
#include "platform/IdTempFile.h"

namespace {

// "report.pdf", "3" -> "report (3).pdf"; a leading dot is no extension.
std::string NameWithSuffix(const std::string& name, const std::string& suffix) {
  const std::size_t dot = name.rfind('.');
  const std::size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, cut) + " (" + suffix + ")" + name.substr(cut);
}

// Random suffixes tried once the numbered names are all taken; a clash of
// 64 random bits is as good as impossible, so running out means the folder
// refuses every new name.
constexpr int kRandomSuffixTries = 16;

// The name of the attempt-th try: name, name (2), ... name (kMaxNumberedNames),
// then name with a random suffix.
std::string CandidateName(const std::string& name, int attempt) {
  if (attempt == 1) return name;
  if (attempt <= kMaxNumberedNames) return NameWithSuffix(name, std::to_string(attempt));
  static std::mt19937_64 random{std::random_device{}()};
  return NameWithSuffix(name, Format("%016llx", static_cast<unsigned long long>(random())));
}

[[noreturn]] void RaiseSaveError(const std::string& name, const std::string& folder, int error) {
  throw EIdException(Format(CliText::CannotSave, name.c_str(), folder.c_str(), std::strerror(error)));
}

enum class TPlaceResult { Placed, Taken, OtherFileSystem };

// rename(2) without replacing; link+unlink where the file system lacks it.
TPlaceResult MoveWithoutReplacing(const std::string& from, const std::string& to, int& error) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    GiveSavedFileMode(to);
    return TPlaceResult::Placed;
  }
  error = errno;
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
      GiveSavedFileMode(to);
      return TPlaceResult::Placed;
    }
    error = errno;
  }
  // Another file system, or any other failure: the copy reports the real reason.
  return error == EEXIST ? TPlaceResult::Taken : TPlaceResult::OtherFileSystem;
}

bool CopyBytes(int in, int out) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

// Copies into a new file; Taken when the name exists.
TPlaceResult CopyWithoutReplacing(const std::string& from, const std::string& to, int& error) {
  // Until complete the copy is a temporary file: an ending signal removes it.
  const int out = CreateTempFile(to, O_WRONLY, kSavedFileMode);
  if (out < 0) {
    error = errno;
    if (error == EEXIST) return TPlaceResult::Taken;
    return TPlaceResult::OtherFileSystem;
  }
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const bool copied = in >= 0 && CopyBytes(in, out);
  error = errno;
  if (in >= 0) close(in);
  if (close(out) != 0 && copied) error = errno;
  if (!copied) {
    RemoveTempFile(to);
    return TPlaceResult::OtherFileSystem;
  }
  KeepTempFile(to);
  RemoveTempFile(from);
  return TPlaceResult::Placed;
}

}  // namespace

TSavedFile SaveAttachment(const std::string& tempPath, const std::string& folder, const std::string& name) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  int error = 0;
  bool copying = false;
  for (int attempt = 1; attempt <= kMaxNumberedNames + kRandomSuffixTries; ++attempt) {
    const std::string candidate = CandidateName(name, attempt);
    const std::string path = folder + "/" + candidate;
    TPlaceResult result = copying ? CopyWithoutReplacing(tempPath, path, error) : MoveWithoutReplacing(tempPath, path, error);
    if (result == TPlaceResult::OtherFileSystem && !copying) {
      copying = true;
      result = CopyWithoutReplacing(tempPath, path, error);
    }
    if (result == TPlaceResult::Placed) {
      KeepTempFile(tempPath);  // moved away: nothing of it is left to remove
      return {candidate, path, FileSize(path)};
    }
    if (result == TPlaceResult::OtherFileSystem) RaiseSaveError(name, folder, error);
  }
  RaiseSaveError(name, folder, EEXIST);
}

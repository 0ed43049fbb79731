#include "app/cli/AttachmentSaver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "app/cli/CliTexts.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "platform/IdTempFile.h"

namespace {

constexpr std::string_view kDefaultName = "attachment";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string RemoveAll(std::string text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what)) text.erase(at, what.size());
  return text;
}

// Cuts at most maxBytes, never inside a UTF-8 sequence.
std::string CutUtf8(std::string text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// "report.pdf", 3 -> "report (3).pdf"; a leading dot is no extension.
std::string NumberedName(const std::string& name, int number) {
  if (number == 1) return name;
  const std::size_t dot = name.rfind('.');
  const std::size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, cut) + Format(" (%d)", number) + name.substr(cut);
}

[[noreturn]] void RaiseSaveError(const std::string& name, const std::string& folder, int error) {
  throw EIdException(Format(CliText::CannotSave, name.c_str(), folder.c_str(), std::strerror(error)));
}

enum class TPlaceResult { Placed, Taken, OtherFileSystem };

// A moved temporary file keeps its private mode; a saved file gets the mode
// a new file of the user's would get, as a copied one does.
constexpr mode_t kSavedFileMode = 0644;

void GiveNewFileMode(const std::string& path) {
  const mode_t mask = umask(0);
  umask(mask);
  chmod(path.c_str(), kSavedFileMode & ~mask);
}

// rename(2) without replacing; link+unlink where the file system lacks it.
TPlaceResult MoveWithoutReplacing(const std::string& from, const std::string& to, int& error) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    GiveNewFileMode(to);
    return TPlaceResult::Placed;
  }
  error = errno;
  if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
      GiveNewFileMode(to);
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

std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

}  // namespace

std::string SafeFileName(std::string_view suggested) {
  std::string name;
  for (char c : suggested)
    if (c != '/' && c != '\\' && !IsControl(static_cast<unsigned char>(c))) name += c;
  name = Trim(CutUtf8(RemoveAll(name, ".."), kMaxNameBytes));
  if (name.empty() || name == ".") return std::string(kDefaultName);
  return name;
}

TSavedFile SaveAttachment(const std::string& tempPath, const std::string& folder, const std::string& name) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  int error = 0;
  bool copying = false;
  for (int number = 1; number <= kMaxNameTries; ++number) {
    const std::string candidate = NumberedName(name, number);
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

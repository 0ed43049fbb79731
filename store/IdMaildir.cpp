#include "store/IdMaildir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

namespace {

[[noreturn]] void RaiseCreateError(const std::string& path, int error) {
  throw EFCreateError(Format(RSIdText::FCreateError, path.c_str(), std::strerror(error)));
}

// The host name, keeping only characters that cannot disturb a Maildir name
// ("/" separates paths, ":" starts the info part).
std::string HostPart() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return "localhost";
  std::string safe;
  for (const char* c = host; *c != 0; ++c)
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-' || *c == '.')
      safe += *c;
  return safe.empty() ? "localhost" : safe;
}

// The part of a Maildir name before its ":2,..." info.
std::string_view UniquePart(std::string_view name) { return name.substr(0, name.find(':')); }

// The entry of folder whose unique part is unique; empty when there is none.
std::string FindUnique(const std::string& folder, std::string_view unique) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return {};
  while (const dirent* entry = readdir(dir.get()))
    if (UniquePart(entry->d_name) == unique) return folder + "/" + entry->d_name;
  return {};
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void MakePrivateFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);  // the whole path last
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RaiseCreateError(folder, errno);
    if (slash == std::string::npos) return;
  }
}

TIdMaildir::TIdMaildir(std::string dir) : dir_(std::move(dir)) {
  MakePrivateFolders(dir_);
  for (const char* sub : {"/tmp", "/new", "/cur"}) MakePrivateFolders(dir_ + sub);
}

bool TIdMaildir::IsPlainName(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string TIdMaildir::Find(std::string_view name) const {
  if (!IsPlainName(name)) return {};
  const std::string exact = dir_ + "/cur/" + std::string(name);
  if (IsFile(exact)) return exact;
  for (const char* sub : {"/cur", "/new"}) {
    std::string found = FindUnique(dir_ + sub, UniquePart(name));
    if (!found.empty() && IsFile(found)) return found;
  }
  return {};
}

std::string TIdMaildir::UniqueName() {
  static std::atomic<unsigned> counter{0};
  timeval now{};
  gettimeofday(&now, nullptr);
  return std::to_string(now.tv_sec) + ".M" + std::to_string(now.tv_usec) + "P" + std::to_string(getpid()) + "Q" +
         std::to_string(++counter) + "." + HostPart();
}

TIdMaildirFile::TIdMaildirFile(const TIdMaildir& maildir) : maildir_(maildir) {
  for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
    unique_ = TIdMaildir::UniqueName();
    tmpPath_ = maildir_.Dir() + "/tmp/" + unique_;
    const int fd = open(tmpPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      RaiseCreateError(tmpPath_, errno);
    }
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int error = errno;
      close(fd);
      unlink(tmpPath_.c_str());
      RaiseCreateError(tmpPath_, error);
    }
  }
  if (file_ == nullptr) RaiseCreateError(tmpPath_, EEXIST);
}

TIdMaildirFile::~TIdMaildirFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  unlink(tmpPath_.c_str());
}

void TIdMaildirFile::Fail() const { RaiseCreateError(tmpPath_, errno != 0 ? errno : EIO); }

void TIdMaildirFile::Write(std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail();
}

std::string TIdMaildirFile::Commit() {
  // No fsync: every message stays on the server (this reader never deletes),
  // so a copy lost to a power cut is fetched again; a process cut short
  // leaves only its tmp/ file, which the rename below never reached.
  if (std::fflush(file_) != 0) Fail();
  const std::string name = unique_ + ":2,";
  const std::string target = maildir_.Dir() + "/cur/" + name;
  if (rename(tmpPath_.c_str(), target.c_str()) != 0) Fail();
  std::fclose(file_);
  file_ = nullptr;
  return name;
}

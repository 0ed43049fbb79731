/*
 * Builds one account's store: the constructor joins the root (or DefaultRoot) with
 * AccountFolderName, makes the folders private, then opens the index. An index reported corrupt is
 * renamed aside, together with its -wal and -shm files, and a fresh one is opened, with a notice
 * recorded. Files the index releases are unlinked from the Maildir by RemoveReleasedFiles, which
 * the destructor also runs. MessageFile finds a stored message either in the store's own Maildir
 * or in another absolute Maildir.
 */
#include "store/IdMailStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <openssl/evp.h>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"

namespace {

constexpr const char* kIndexName = "index.sqlite";

// Returns path so it can run in the member initializer: the folders exist before maildir_ is built
// and before OpenIndex runs.
std::string MakeDirs(const std::string& path) {
  MakePrivateFolders(path);
  return path;
}

// Two lowercase hex digits per digest byte, so SHA-256 yields 64 characters.
std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) hex += Format("%02x", digest[i]);
  return hex;
}

// Each character outside the allowed set becomes '_', so "a b/c" becomes "a_b_c".
std::string SafePart(const std::string& text) {
  std::string safe;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '@' || c == '-';
    safe += plain ? c : '_';
  }
  // Bounded, and never "." or ".." however the parts look.
  return safe.substr(0, 64);
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // The format yields 16 characters, which fit the 32-byte buffer.
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// A free name for the set-aside index beside path.
std::string SetAsideName(const std::string& path) {
  const std::string base = path + ".set-aside-" + TimeStamp();
  std::string name = base;
  struct stat info {};
  // Tries base, then base-2, base-3 and so on, until stat finds no file of that name.
  for (int n = 2; stat(name.c_str(), &info) == 0; ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

TIdMailStore::TIdMailStore(const std::string& root, const TIdStoreAccount& account)
    : dir_(MakeDirs((root.empty() ? DefaultRoot() : root) + "/" + AccountFolderName(account))),
      maildir_(dir_ + "/Maildir") {
  OpenIndex();
}

TIdMailStore::~TIdMailStore() {
  try {
    RemoveReleasedFiles();
  } catch (...) {
    // A file left behind costs disk, never mail.
  }
}

void TIdMailStore::RemoveReleasedFiles() {
  for (const std::string& file : index_->TakeReleasedFiles()) {
    const std::string path = maildir_.Find(file);
    if (!path.empty()) unlink(path.c_str());
  }
}

std::string TIdMailStore::DefaultRoot() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/mailreader";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && home[0] == '/' ? home : "/tmp") + "/.cache/mailreader";
}

std::string TIdMailStore::AccountFolderName(const TIdStoreAccount& account) {
  // The hash covers the raw values, not the SafePart ones. Users "a b" and "a_b" on one host both
  // show as "a_b", but their hashes still differ.
  const std::string identity = account.Host + "\n" + std::to_string(account.Port) + "\n" + account.User;
  return SafePart(account.User) + "@" + SafePart(account.Host) + "-" + std::to_string(account.Port) + "-" +
         Sha256Hex(identity).substr(0, 12);
}

bool TIdMailStore::Exists(const std::string& root, const TIdStoreAccount& account) {
  const std::string index =
      (root.empty() ? DefaultRoot() : root) + "/" + AccountFolderName(account) + "/" + kIndexName;
  struct stat info {};
  return stat(index.c_str(), &info) == 0;
}

void TIdMailStore::OpenIndex() {
  const std::string path = dir_ + "/" + kIndexName;
  try {
    index_ = std::make_unique<TIdStoreIndex>(path);
    return;
  } catch (const EIdStoreError& e) {
    // Only a corrupt index is set aside; any other open failure passes on.
    if (!e.Corrupt()) throw;
    const std::string aside = SetAsideName(path);
    // If the damaged index cannot be moved, the constructor fails rather than overwrite it.
    if (std::rename(path.c_str(), aside.c_str()) != 0)
      throw EFCreateError(Format(RSIdText::FCreateError, aside.c_str(), std::strerror(errno)));
    // The journal files belong to the file set aside.
    for (const char* suffix : {"-wal", "-shm"}) std::rename((path + suffix).c_str(), (aside + suffix).c_str());
    notices_.push_back(Format(kStoreIndexSetAside, path.c_str(), e.what(), aside.c_str()));
  }
  // Reached only after setting aside; if this open fails too, the error passes on.
  index_ = std::make_unique<TIdStoreIndex>(path);
}

std::string TIdMailStore::MessageFile(const TIdStoredMessage& message) const {
  if (message.File.empty()) return {};
  // An empty Maildir names the store's own.
  if (message.Maildir.empty()) return maildir_.Find(message.File);
  // Another Maildir the user chose (sync --maildir); only an absolute path.
  if (message.Maildir[0] != '/') return {};
  struct stat info {};
  // A Maildir that is missing or not a directory gives an empty path.
  if (stat(message.Maildir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  return TIdMaildir(message.Maildir).Find(message.File);
}

void ApplyRowHeader(const std::string& rowHeader, TIdMessage& message) {
  // Clearing first leaves nothing of a previous row in message.
  message.ClearMessage();
  message.RawHeaders.SetText(rowHeader);
  message.ApplyListedHeaders();
}

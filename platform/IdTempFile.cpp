#include "platform/IdTempFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <unordered_map>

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

// --- the registry -------------------------------------------------------------
// A list in creation order that a signal handler can walk without a lock:
// every node is complete before it is linked in, links are atomic, and every
// change runs with the ending signals blocked on the changing thread.

struct TNode {
  TNode* prev = nullptr;
  std::atomic<TNode*> next{nullptr};
  TIdTempFileMark serial = 0;
  const char* path = nullptr;  // stored right after the node, in the same block
};

// The first node, apart from the rest so that a signal handler never
// touches anything that needs constructing.
std::atomic<TNode*> gHead{nullptr};

struct TRegistry {
  std::mutex mutex;
  TNode* tail = nullptr;
  TIdTempFileMark serial = 0;
  std::unordered_map<std::string, TNode*> byPath;
};

TRegistry& Registry() {
  static TRegistry* registry = new TRegistry;  // never destroyed: handlers may run at exit
  return *registry;
}

// Blocks SIGINT, SIGTERM and SIGHUP on this thread while it lives.
class TEndingSignalsBlocked {
public:
  TEndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~TEndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  TEndingSignalsBlocked(const TEndingSignalsBlocked&) = delete;
  TEndingSignalsBlocked& operator=(const TEndingSignalsBlocked&) = delete;

private:
  sigset_t old_;
};

// Both with the registry locked and the ending signals blocked.
void Link(TRegistry& registry, const std::string& path) {
  if (registry.byPath.count(path) != 0) return;
  void* block = ::operator new(sizeof(TNode) + path.size() + 1);
  char* text = static_cast<char*>(block) + sizeof(TNode);
  std::memcpy(text, path.c_str(), path.size() + 1);
  TNode* node = new (block) TNode;
  node->path = text;
  node->serial = ++registry.serial;
  node->prev = registry.tail;
  if (registry.tail != nullptr)
    registry.tail->next.store(node);
  else
    gHead.store(node);
  registry.tail = node;
  registry.byPath.emplace(path, node);
}

void Unlink(TRegistry& registry, TNode* node, bool removeFile) {
  if (removeFile) ::unlink(node->path);
  TNode* next = node->next.load();
  if (node->prev != nullptr)
    node->prev->next.store(next);
  else
    gHead.store(next);
  if (next != nullptr)
    next->prev = node->prev;
  else
    registry.tail = node->prev;
  registry.byPath.erase(node->path);
  node->~TNode();
  ::operator delete(node);
}

void Forget(const std::string& path, bool removeFile) {
  TEndingSignalsBlocked blocked;
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto found = registry.byPath.find(path);
  if (found != registry.byPath.end()) {
    Unlink(registry, found->second, removeFile);
  } else if (removeFile) {
    ::unlink(path.c_str());
  }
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
  // Blocked from before the file exists until it is registered, so an ending
  // signal finds it on the list.
  TEndingSignalsBlocked blocked;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    path = CandidatePath(base);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      try {
        AdoptTempFile(path);
      } catch (...) {
        ::unlink(path.c_str());
        throw;
      }
      return path;
    }
    if (errno != EEXIST) break;
  }
  throw EFCreateError(Format(RSIdText::FCreateError, path.c_str(), std::strerror(errno)));
}

void AdoptTempFile(const std::string& path) {
  TEndingSignalsBlocked blocked;
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  Link(registry, path);
}

void RemoveTempFile(const std::string& path) { Forget(path, true); }

void KeepTempFile(const std::string& path) { Forget(path, false); }

std::vector<std::string> TempFiles() {
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::vector<std::string> paths;
  for (TNode* node = gHead.load(); node != nullptr; node = node->next.load()) paths.emplace_back(node->path);
  return paths;
}

void RemoveTempFiles() { RemoveTempFilesSince(0); }

TIdTempFileMark TempFilesMark() {
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.serial;
}

void RemoveTempFilesSince(TIdTempFileMark mark) {
  TEndingSignalsBlocked blocked;
  TRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  while (registry.tail != nullptr && registry.tail->serial > mark) Unlink(registry, registry.tail, true);
}

void RemoveTempFilesFromSignalHandler() {
  for (TNode* node = gHead.load(); node != nullptr; node = node->next.load()) ::unlink(node->path);
}

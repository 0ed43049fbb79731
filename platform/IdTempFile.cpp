#include "platform/IdTempFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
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
// A list in creation order that a signal handler on any thread can walk
// without a lock: every node is complete before it is linked in, links are
// atomic, every change runs with the ending signals blocked on the changing
// thread, and a node taken off the list is freed only once no handler is
// walking (a handler that started before it was taken off may still hold it).
// A file being created is announced first (gCreating): a handler waits until
// the creation is over, so that it finds the file on the list or no file.

struct TNode {
  TNode* prev = nullptr;
  std::atomic<TNode*> next{nullptr};
  TIdTempFileMark serial = 0;
  const char* path = nullptr;  // stored right after the node, in the same block
};

// Apart from the registry so that a signal handler never touches anything
// that needs constructing.
std::atomic<TNode*> gHead{nullptr};
// Handlers walking the list now.
std::atomic<int> gWalkers{0};
// A file between its announcement and the end of its creation, or null.
std::atomic<const char*> gCreating{nullptr};
// Set by the first handler: no file is created after it.
std::atomic<bool> gEnding{false};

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

// Blocks the ending signals on this thread while it lives.
class TEndingSignalsBlocked {
public:
  TEndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~TEndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  TEndingSignalsBlocked(const TEndingSignalsBlocked&) = delete;
  TEndingSignalsBlocked& operator=(const TEndingSignalsBlocked&) = delete;

private:
  sigset_t old_;
};

// The registry locked with the ending signals blocked: a handler never runs
// on a thread that holds the lock, so a handler waiting for a creation never
// waits for itself.
class TRegistryLock {
public:
  TRegistryLock() : lock_(Registry().mutex) {}
  TRegistry& operator*() const { return Registry(); }
  TRegistry* operator->() const { return &Registry(); }

private:
  TEndingSignalsBlocked blocked_;
  std::lock_guard<std::mutex> lock_;
};

TNode* NewNode(const std::string& path) {
  void* block = ::operator new(sizeof(TNode) + path.size() + 1);
  char* text = static_cast<char*>(block) + sizeof(TNode);
  std::memcpy(text, path.c_str(), path.size() + 1);
  TNode* node = new (block) TNode;
  node->path = text;
  return node;
}

void FreeNode(TNode* node) {
  node->~TNode();
  ::operator delete(node);
}

// Atomic stores only: no allocation, so it can run while a handler waits.
void Append(TRegistry& registry, TNode* node) {
  node->serial = ++registry.serial;
  node->prev = registry.tail;
  if (registry.tail != nullptr)
    registry.tail->next.store(node);
  else
    gHead.store(node);
  registry.tail = node;
}

// With the registry locked; the map entry is made first, so nothing can fail
// once the node is on the list.
void Link(TRegistry& registry, const std::string& path) {
  if (registry.byPath.count(path) != 0) return;
  TNode* node = NewNode(path);
  try {
    registry.byPath.emplace(path, node);
  } catch (...) {
    FreeNode(node);
    throw;
  }
  Append(registry, node);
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
  // A handler on another thread may be standing on the node: it only
  // unlinks and ends the process, so the wait is short.
  while (gWalkers.load() != 0) sched_yield();
  FreeNode(node);
}

void Forget(const std::string& path, bool removeFile) {
  TRegistryLock registry;
  const auto found = registry->byPath.find(path);
  if (found != registry->byPath.end()) {
    Unlink(*registry, found->second, removeFile);
  } else if (removeFile) {
    ::unlink(path.c_str());
  }
}

// Creates path exclusively as a registered file, announced while it is made.
// -1 with errno when it cannot be made (EEXIST: the name is taken).
int CreateRegistered(const std::string& path, int flags, mode_t mode) {
  TRegistryLock registry;
  if (registry->byPath.count(path) != 0) {
    errno = EEXIST;
    return -1;
  }
  TNode* node = NewNode(path);
  std::unordered_map<std::string, TNode*>::iterator entry;
  try {
    entry = registry->byPath.emplace(path, node).first;
  } catch (...) {
    FreeNode(node);
    throw;
  }
  gCreating.store(node->path);
  int fd = -1;
  if (gEnding.load()) {
    errno = EINTR;  // the process is ending: nothing new is made
  } else {
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  }
  const int error = errno;
  if (fd >= 0) Append(*registry, node);
  gCreating.store(nullptr);
  if (fd < 0) {
    registry->byPath.erase(entry);
    FreeNode(node);
    errno = error;
  }
  return fd;
}

}  // namespace

int CreateTempFile(const std::string& path, int flags, unsigned mode) {
  try {
    return CreateRegistered(path, flags, static_cast<mode_t>(mode));
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return -1;
  }
}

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
    const int fd = CreateTempFile(path, O_WRONLY, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  throw EFCreateError(Format(RSIdText::FCreateError, path.c_str(), std::strerror(errno)));
}

void AdoptTempFile(const std::string& path) {
  TRegistryLock registry;
  Link(*registry, path);
}

void RemoveTempFile(const std::string& path) { Forget(path, true); }

void KeepTempFile(const std::string& path) { Forget(path, false); }

std::vector<std::string> TempFiles() {
  TRegistryLock registry;
  std::vector<std::string> paths;
  for (TNode* node = gHead.load(); node != nullptr; node = node->next.load()) paths.emplace_back(node->path);
  return paths;
}

void RemoveTempFiles() { RemoveTempFilesSince(0); }

TIdTempFileMark TempFilesMark() {
  TRegistryLock registry;
  return registry->serial;
}

void RemoveTempFilesSince(TIdTempFileMark mark) {
  TRegistryLock registry;
  while (registry->tail != nullptr && registry->tail->serial > mark) Unlink(*registry, registry->tail, true);
}

void RemoveTempFilesFromSignalHandler() {
  gEnding.store(true);
  // A creation on another thread ends soon (it holds nothing a handler
  // holds); once it has, its file is on the list or was never made.
  while (gCreating.load() != nullptr) sched_yield();
  gWalkers.fetch_add(1);
  for (TNode* node = gHead.load(); node != nullptr; node = node->next.load()) ::unlink(node->path);
  gWalkers.fetch_sub(1);
}

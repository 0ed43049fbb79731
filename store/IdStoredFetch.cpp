#include "store/IdStoredFetch.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "headers/IdClasses.h"
#include "headers/IdException.h"
#include "pop3/IdPOP3UIDL.h"
#include "store/IdMailStore.h"
#include "store/IdStoredListing.h"

namespace {

// Header bytes kept for the index at most; the file holds them all.
constexpr std::size_t kMaxIndexedHeaderBytes = 256 * 1024;

// The lines of a RETR answer into a Maildir file, keeping the header (up to
// its blank line) for the index.
class TMaildirStream : public TStream {
public:
  explicit TMaildirStream(TIdMaildirFile& file) : file_(file) {}
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    const std::string_view bytes(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
    file_.Write(bytes);
    KeepHeader(bytes);
    return count;
  }
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return -1; }
  const char* ClassName() const override { return "TMaildirStream"; }
  const std::string& Header() const { return header_; }

private:
  void KeepHeader(std::string_view bytes) {
    if (headerDone_) return;
    header_.append(bytes.substr(0, kMaxIndexedHeaderBytes - std::min(header_.size(), kMaxIndexedHeaderBytes)));
    const std::size_t end = header_.find("\r\n\r\n");
    if (header_.rfind("\r\n", 0) == 0) {
      header_.clear();  // no header at all
      headerDone_ = true;
    } else if (end != std::string::npos) {
      header_.resize(end + 2);
      headerDone_ = true;
    } else if (header_.size() >= kMaxIndexedHeaderBytes) {
      headerDone_ = true;
    }
  }

  TIdMaildirFile& file_;
  std::string header_;
  bool headerDone_ = false;
};

// Reads a RETR answer whose "+OK" has been read into a new file of maildir
// and records it. An answer cut short, or longer than its size allows,
// leaves no file (TIdMaildirFile removes it from tmp/).
std::string CaptureMessage(TIdPOP3& pop3, TIdMailStore& store, const TIdMaildir& maildir,
                           const std::string& storedMaildir, const std::string& id, int number, int size) {
  TIdMaildirFile file(maildir);
  TMaildirStream stream(file);
  {
    const TIdMessageAnswer answer(pop3, size);
    pop3.CaptureLines(&stream, ".", true);
  }
  const std::string name = file.Commit();
  store.Index().PutFile(id, size, number, stream.Header(), RowHeaderOf(stream.Header()), name, storedMaildir);
  return maildir.Dir() + "/cur/" + name;
}

// The size the server lists message number with now; -1 when it does not
// say (LIST refused, or no number).
int SizeListedNow(TIdPOP3& pop3, int number) {
  try {
    return pop3.MessageSize(number);
  } catch (const EIdProtocolReplyError&) {
    return -1;
  }
}

// "RETR number" into the store's own Maildir; a refusal raises
// EIdProtocolReplyError.
std::string Fetch(TIdPOP3& pop3, TIdMailStore& store, const std::string& id, int number, int size) {
  pop3.SendCommand("RETR " + std::to_string(number), TIdPOP3::kReplyOK);
  return CaptureMessage(pop3, store, store.Maildir(), std::string(), id, number, size);
}

// Whether the store has a copy of the message with this id and size.
bool Holds(TIdMailStore& store, const std::string& id, int size) {
  const std::optional<TIdStoredMessage> stored = store.Index().Find(id);
  return stored && stored->Size == size && !store.MessageFile(*stored).empty();
}

// A message to fetch; its id is looked up in the store's listed ids when its
// answer is read, so the list of a whole mailbox costs 8 bytes a message.
struct TWanted {
  int Number;
  int Size;
};

// RETR commands ahead of their answers within the window, read in order.
class TSyncFetcher {
public:
  TSyncFetcher(TIdPOP3& pop3, TIdMailStore& store, const TIdSyncOptions& options, std::vector<TWanted> wanted)
      : pop3_(pop3), store_(store), options_(options), wanted_(std::move(wanted)),
        maildir_(options.Maildir.empty() ? store.Maildir().Dir() : options.Maildir),
        pipelined_(pop3.HasCapability("PIPELINING")) {
    for (const TWanted& message : wanted_) total_ += std::max(message.Size, 0);
  }

  void Run(TIdSyncCounts& counts) {
    try {
      for (std::size_t next = 0; next < wanted_.size(); ++next) {
        TopUp();
        ReadOne(wanted_[next], counts);
      }
    } catch (...) {
      if (!inFlight_.empty()) pop3_.DropOutOfStep();
      throw;
    }
  }

private:
  bool Fits(const TWanted& message) const {
    if (inFlight_.empty()) return true;
    if (!pipelined_) return false;
    return static_cast<int>(inFlight_.size()) < TIdSyncOptions::kMaxCommandsInFlight &&
           bytesInFlight_ + std::max(message.Size, 0) <= options_.WindowBytes;
  }
  void TopUp() {
    std::vector<std::string> batch;
    while (sent_ < wanted_.size() && Fits(wanted_[sent_])) {
      batch.push_back("RETR " + std::to_string(wanted_[sent_].Number));
      inFlight_.push_back(std::max(wanted_[sent_].Size, 0));
      bytesInFlight_ += inFlight_.back();
      ++sent_;
    }
    pop3_.WriteLines(batch);
  }
  void ReadOne(const TWanted& message, TIdSyncCounts& counts) {
    const bool ok = pop3_.ExpectReply(TIdReplyCodes{}) == TIdPOP3::kReplyOK;
    if (ok) {
      const std::string id = store_.Index().Listed().IdOf(message.Number);
      CaptureMessage(pop3_, store_, maildir_, options_.Maildir, id, message.Number, message.Size);
    }
    bytesInFlight_ -= inFlight_.front();
    inFlight_.pop_front();
    ++(ok ? counts.Fetched : counts.Refused);
    done_ += std::max(message.Size, 0);
    if (options_.OnProgress) options_.OnProgress(done_, total_);
  }

  TIdPOP3& pop3_;
  TIdMailStore& store_;
  const TIdSyncOptions& options_;
  const std::vector<TWanted> wanted_;
  TIdMaildir maildir_;
  const bool pipelined_;
  std::size_t sent_ = 0;
  std::deque<std::int64_t> inFlight_;
  std::int64_t bytesInFlight_ = 0;
  std::int64_t done_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace

std::string StoredCopy(TIdPOP3& pop3, TIdMailStore& store, int number) {
  const std::string id = UniqueIdOf(pop3, number);
  if (id.empty()) return {};
  if (const std::optional<TIdStoredMessage> stored = store.Index().Find(id)) {
    const std::string path = store.MessageFile(*stored);
    if (!path.empty()) {
      const int size = SizeListedNow(pop3, number);
      if (size < 0 || size == stored->Size) return path;
      // The server's message with this id is not the one stored: the new
      // one replaces it (a copy in the user's own Maildir is left there).
      const std::string fetched = Fetch(pop3, store, id, number, size);
      store.RemoveReleasedFiles();
      return fetched;
    }
  }
  return Fetch(pop3, store, id, number, pop3.MessageSize(number));
}

TIdSyncCounts SyncStore(TIdPOP3& pop3, TIdMailStore& store, int count, const TIdSyncOptions& options) {
  TIdSyncCounts counts;
  const TIdMailboxIds mailbox = ReadMailboxIds(pop3, store, count);
  if (!mailbox.UniqueIds) {
    counts.WithoutId = std::max(count, 0);
    return counts;
  }
  MarkPresent(store, mailbox);
  std::vector<TWanted> wanted;
  for (int number = 1; number <= count; ++number) {
    const std::string id = store.Index().Listed().IdOf(number);
    if (id.empty()) {
      ++counts.WithoutId;
      continue;
    }
    const int size = mailbox.Sizes.Size(number);
    if (Holds(store, id, size))
      ++counts.Stored;
    else
      wanted.push_back({number, size});
  }
  TSyncFetcher(pop3, store, options, std::move(wanted)).Run(counts);
  store.RemoveReleasedFiles();
  return counts;
}

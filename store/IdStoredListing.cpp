#include "store/IdStoredListing.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "pop3/IdPOP3UIDL.h"
#include "store/IdMailStore.h"

namespace {

// Rows recorded per transaction: a second reader of the store waits for one
// batch at most, never for a whole listing.
constexpr int kRowsPerBatch = 500;
// Stored rows read from the index at a time, in message order: the listing
// holds one such batch, never the whole index.
constexpr int kStoredRowsPerRead = 512;

// Hands over the rows of known messages and records the fetched ones, in
// message order; with a keeper, each row with its fields.
class TStoredRows {
public:
  TStoredRows(TIdMailStore& store, const TIdListedSizes& sizes, int count, const TIdRowFieldsKeeper* keeper,
              const TIdKeptFieldsRow& onRow)
      : store_(store), ids_(store.Index().Listed()), sizes_(sizes), keeper_(keeper), onRow_(onRow) {
    FindKnown(count);
  }

  // The messages the index cannot give a row for.
  std::vector<int> ToFetch() {
    toFetch_.clear();
    for (int number = 1; number < static_cast<int>(known_.size()); ++number)
      if (!known_[static_cast<std::size_t>(number)]) toFetch_.push_back(number);
    return toFetch_;
  }
  // Every stored row before the next message to fetch: made while the
  // server's answers are on their way.
  void StoredUpToNextFetch() {
    const auto next = std::lower_bound(toFetch_.begin(), toFetch_.end(), next_);
    if (next != toFetch_.end()) StoredUpTo(*next - 1);
  }
  // Every stored row before number, then the fetched row.
  void Fetched(const TIdListedMessage& row) {
    StoredUpTo(row.Number - 1);
    const std::string fields = keeper_ != nullptr ? keeper_->Make(row.Header) : std::string();
    onRow_(row, ids_.IdOf(row.Number), fields);
    ++counts_.Fetched;
    next_ = row.Number + 1;
    Record(row, fields);
  }
  void StoredUpTo(int last) {
    for (; next_ <= last; ++next_) {
      if (!known_[static_cast<std::size_t>(next_)]) continue;
      StoredRowOf(next_);
      ++counts_.FromStore;
    }
  }
  // The row of a stored message: its kept fields when usable; else made
  // from its header (and kept, with a keeper).
  void StoredRowOf(int number) {
    const TIdStoredMessage* stored = nullptr;
    std::string error;
    try {
      stored = Stored(number);
      if (stored == nullptr) error = kStoredRowChanged;
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (stored != nullptr && keeper_ != nullptr && keeper_->Usable(stored->RowFields)) {
      onRow_(TIdListedMessage{number, sizes_.Size(number), noHeader_, std::string()}, stored->UniqueId,
             stored->RowFields);
      return;
    }
    TIdListedMessage row{number, sizes_.Size(number), storedHeader_, error};
    if (stored != nullptr)
      ApplyStoredHeader(*stored, row);
    else
      storedHeader_.ClearMessage();  // a row that failed shows nothing of the one before
    const std::string fields = keeper_ != nullptr ? keeper_->Make(storedHeader_) : std::string();
    onRow_(row, ids_.IdOf(number), fields);
    if (!fields.empty() && row.Error.empty()) Keep([&] {
      store_.Index().PutRowFields(stored->UniqueId, stored->RowHeader, fields);
    });
  }
  // Without a keeper the row lines are enough; fields are made from the
  // header as TOP gave it, as for a row fetched now.
  void ApplyStoredHeader(const TIdStoredMessage& stored, TIdListedMessage& row) {
    try {
      ApplyRowHeader(keeper_ != nullptr ? store_.Index().Header(stored.UniqueId) : stored.RowHeader, storedHeader_);
    } catch (const std::exception& e) {
      row.Error = e.what();
    }
  }
  TIdStoredListingCounts Finish() {
    if (batch_) batch_->Commit();
    batch_.reset();
    return counts_;
  }

private:
  // Whether stored is the message the server numbers so now: the same id
  // and size.
  bool Matches(const TIdStoredMessage& stored, int number) const {
    const int size = sizes_.Size(number);
    return size >= 0 && stored.Size == size && stored.UniqueId == ids_.IdOf(number);
  }
  // By number and size alone: the index was just numbered by this listing's
  // ids (MarkPresent), and each row's id is checked again as it is made.
  void FindKnown(int count) {
    known_.assign(static_cast<std::size_t>(std::max(count, 0)) + 1, false);
    store_.Index().ForEachPresentSize(count, [this](int number, std::int64_t size) {
      const int listed = sizes_.Size(number);
      if (listed >= 0 && size == listed) known_[static_cast<std::size_t>(number)] = true;
    });
  }
  // The stored message numbered so: from the batch read last (the next
  // batch when past it), else by its id, in case another reader of the store
  // renumbered it meanwhile; none when the index no longer has it so.
  const TIdStoredMessage* Stored(int number) {
    if (number > readUpTo_) {
      read_ = store_.Index().Present(number, number + kStoredRowsPerRead - 1);
      readUpTo_ = number + kStoredRowsPerRead - 1;
      readAt_ = 0;
    }
    while (readAt_ < read_.size() && read_[readAt_].Number < number) ++readAt_;
    if (readAt_ < read_.size() && read_[readAt_].Number == number && Matches(read_[readAt_], number))
      return &read_[readAt_];
    found_ = store_.Index().Find(ids_.IdOf(number));
    return found_ && Matches(*found_, number) ? &*found_ : nullptr;
  }
  void Record(const TIdListedMessage& row, const std::string& fields) {
    if (!row.Error.empty() || row.Size < 0) return;
    const std::string id = ids_.IdOf(row.Number);
    if (id.empty()) return;
    const std::string header = row.Header.RawHeaders.Text();
    Keep([&] { store_.Index().PutHeader(id, row.Size, row.Number, header, RowHeaderOf(header), fields); });
  }
  // A write to the index, in the batch of writes.
  void Keep(const std::function<void()>& write) {
    if (!batch_) batch_ = std::make_unique<TIdStoreIndex::Batch>(store_.Index());
    write();
    if (++inBatch_ % kRowsPerBatch != 0) return;
    batch_->Commit();
    batch_.reset();
  }

  TIdMailStore& store_;
  TIdListedIds& ids_;
  const TIdListedSizes& sizes_;
  const TIdRowFieldsKeeper* keeper_;
  const TIdKeptFieldsRow& onRow_;
  // By number (0 unused): whether the index has the message, id and size.
  std::vector<bool> known_;
  std::vector<int> toFetch_;  // ascending
  std::vector<TIdStoredMessage> read_;
  std::size_t readAt_ = 0;
  int readUpTo_ = 0;
  std::optional<TIdStoredMessage> found_;
  TIdMessage storedHeader_;
  const TIdMessage noHeader_;
  std::unique_ptr<TIdStoreIndex::Batch> batch_;
  int inBatch_ = 0;
  int next_ = 1;
  TIdStoredListingCounts counts_{true, 0, 0};
};

}  // namespace

TIdMailboxIds ReadMailboxIds(TIdPOP3& pop3, int count, const TIdUniqueIdLine& onLine) {
  const bool pipelined = pop3.HasCapability("PIPELINING");
  pop3.WriteLines(pipelined ? std::vector<std::string>{"UIDL", "LIST"} : std::vector<std::string>{"UIDL"});
  TIdMailboxIds answers;
  try {
    answers.UniqueIds = ReadUIDLLines(pop3, count, onLine);
    if (!pipelined) pop3.WriteLine("LIST");
    answers.Sizes = ReadListAnswer(pop3, count);
  } catch (...) {
    // What is left of an answer (and LIST's, when it was sent with UIDL)
    // would be read as the answer to the next command.
    pop3.DropOutOfStep();
    throw;
  }
  return answers;
}

TIdMailboxIds ReadMailboxIds(TIdPOP3& pop3, TIdMailStore& store, int count) {
  TIdMailboxIds answers;
  store.Index().Listed().Replace(
      [&](const TIdUniqueIdLine& add) { answers = ReadMailboxIds(pop3, count, add); });
  return answers;
}

void MarkPresent(TIdMailStore& store, const TIdMailboxIds& mailbox) {
  if (!mailbox.UniqueIds || !mailbox.Sizes.Refusal.empty()) return;
  store.Index().MarkPresent();
}

TIdListedMessage StoredRow(int number, const TIdStoredMessage& stored, TIdMessage& header) {
  TIdListedMessage row{number, static_cast<int>(stored.Size), header, std::string()};
  try {
    ApplyRowHeader(stored.RowHeader, header);
  } catch (const std::exception& e) {
    row.Error = e.what();
  }
  return row;
}

TIdStoredListingCounts ListWithStore(TIdPOP3& pop3, TIdMailStore& store, TIdMessage& message, int count,
                                     const TIdListingRow& onRow) {
  return ListWithStore(pop3, store, message, count,
                       TIdStoredListingRow([&onRow](const TIdListedMessage& row, const std::string&) { onRow(row); }));
}

namespace {

TIdStoredListingCounts ListThroughIndex(TIdPOP3& pop3, TIdMailStore& store, TIdMessage& message, int count,
                                        const TIdRowFieldsKeeper* keeper, const TIdKeptFieldsRow& onRow) {
  const TIdMailboxIds answers = ReadMailboxIds(pop3, store, count);
  TIdListingOptions options;
  options.KnownSizes = &answers.Sizes;
  if (!answers.UniqueIds) {
    TIdStoredListingCounts counts;
    ListMailbox(pop3, message, count, options, [&](const TIdListedMessage& row) {
      ++counts.Fetched;
      onRow(row, std::string(), keeper != nullptr ? keeper->Make(row.Header) : std::string());
    });
    return counts;
  }
  MarkPresent(store, answers);
  TStoredRows rows(store, answers.Sizes, count, keeper, onRow);
  options.Numbers = rows.ToFetch();
  TIdInputWaitStep rowsWhileWaiting(pop3, [&rows] { rows.StoredUpToNextFetch(); });
  try {
    ListMailbox(pop3, message, count, options, [&rows](const TIdListedMessage& row) { rows.Fetched(row); });
  } catch (...) {
    try {
      rows.Finish();  // the rows read so far are worth keeping
    } catch (...) {
      // The listing's own failure is the one to report.
    }
    throw;
  }
  rows.StoredUpTo(count);
  const TIdStoredListingCounts counts = rows.Finish();
  store.RemoveReleasedFiles();
  return counts;
}

}  // namespace

TIdStoredListingCounts ListWithStore(TIdPOP3& pop3, TIdMailStore& store, TIdMessage& message, int count,
                                     const TIdStoredListingRow& onRow) {
  return ListThroughIndex(pop3, store, message, count, nullptr,
                          [&onRow](const TIdListedMessage& row, const std::string& uniqueId, std::string_view) {
                            onRow(row, uniqueId);
                          });
}

TIdStoredListingCounts ListWithStore(TIdPOP3& pop3, TIdMailStore& store, TIdMessage& message, int count,
                                     const TIdRowFieldsKeeper& keeper, const TIdKeptFieldsRow& onRow) {
  return ListThroughIndex(pop3, store, message, count, &keeper, onRow);
}

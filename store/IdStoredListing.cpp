#include "store/IdStoredListing.h"

#include <memory>
#include <optional>

#include "message/IdMessage.h"
#include "pop3/IdPOP3UIDL.h"
#include "store/IdMailStore.h"

namespace {

// Rows recorded per transaction: a second reader of the store waits for one
// batch at most, never for a whole listing.
constexpr int kRowsPerBatch = 500;


// Hands over the rows of known messages and records the fetched ones, in
// message order.
class TStoredRows {
public:
  TStoredRows(TIdMailStore& store, const TIdUniqueIds& ids, const TIdListedSizes& sizes, const TIdListingRow& onRow)
      : store_(store), ids_(ids), sizes_(sizes), onRow_(onRow), known_(store.Index().ByUniqueId()) {}

  // The messages the index cannot give a row for.
  std::vector<int> ToFetch(int count) const {
    std::vector<int> numbers;
    for (int number = 1; number <= count; ++number)
      if (Known(number) == nullptr) numbers.push_back(number);
    return numbers;
  }
  // Every stored row before number, then the fetched row.
  void Fetched(const TIdListedMessage& row) {
    StoredUpTo(row.Number - 1);
    onRow_(row);
    ++counts_.Fetched;
    next_ = row.Number + 1;
    Record(row);
  }
  void StoredUpTo(int last) {
    for (; next_ <= last; ++next_) {
      const TIdStoredMessage* stored = Known(next_);
      if (stored == nullptr) continue;
      TIdListedMessage row{next_, static_cast<int>(stored->Size), storedHeader_, std::string()};
      try {
        ApplyRowHeader(stored->RowHeader, storedHeader_);
      } catch (const std::exception& e) {
        row.Error = e.what();
      }
      onRow_(row);
      ++counts_.FromStore;
    }
  }
  TIdStoredListingCounts Finish() {
    if (batch_) batch_->Commit();
    batch_.reset();
    return counts_;
  }

private:
  const TIdStoredMessage* Known(int number) const {
    const auto id = ids_.find(number);
    if (id == ids_.end()) return nullptr;
    const auto stored = known_.find(id->second);
    const int size = sizes_.Size(number);
    if (stored == known_.end() || size < 0 || stored->second.Size != size) return nullptr;
    return &stored->second;
  }
  void Record(const TIdListedMessage& row) {
    const auto id = ids_.find(row.Number);
    if (!row.Error.empty() || row.Size < 0 || id == ids_.end()) return;
    if (!batch_) batch_ = std::make_unique<TIdStoreIndex::Batch>(store_.Index());
    const std::string header = row.Header.RawHeaders.Text();
    store_.Index().PutHeader(id->second, row.Size, row.Number, header, RowHeaderOf(header));
    if (++inBatch_ % kRowsPerBatch != 0) return;
    batch_->Commit();
    batch_.reset();
  }

  TIdMailStore& store_;
  const TIdUniqueIds& ids_;
  const TIdListedSizes& sizes_;
  const TIdListingRow& onRow_;
  const std::unordered_map<std::string, TIdStoredMessage> known_;
  TIdMessage storedHeader_;
  std::unique_ptr<TIdStoreIndex::Batch> batch_;
  int inBatch_ = 0;
  int next_ = 1;
  TIdStoredListingCounts counts_{true, 0, 0};
};

}  // namespace

TIdMailboxIds ReadMailboxIds(TIdPOP3& pop3, int count) {
  const bool pipelined = pop3.HasCapability("PIPELINING");
  pop3.WriteLines(pipelined ? std::vector<std::string>{"UIDL", "LIST"} : std::vector<std::string>{"UIDL"});
  TIdMailboxIds answers;
  try {
    answers.Ids = ReadUIDLAnswer(pop3, count);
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

void MarkPresent(TIdMailStore& store, const TIdMailboxIds& mailbox) {
  if (!mailbox.Ids || !mailbox.Sizes.Refusal.empty()) return;
  std::vector<std::pair<std::string, int>> present;
  present.reserve(mailbox.Ids->size());
  for (const auto& [number, id] : *mailbox.Ids) present.emplace_back(id, number);
  store.Index().MarkPresent(present);
}

TIdStoredListingCounts ListWithStore(TIdPOP3& pop3, TIdMailStore& store, TIdMessage& message, int count,
                                     const TIdListingRow& onRow) {
  const TIdMailboxIds answers = ReadMailboxIds(pop3, count);
  TIdListingOptions options;
  options.KnownSizes = &answers.Sizes;
  if (!answers.Ids) {
    TIdStoredListingCounts counts;
    ListMailbox(pop3, message, count, options, [&](const TIdListedMessage& row) {
      ++counts.Fetched;
      onRow(row);
    });
    return counts;
  }
  MarkPresent(store, answers);
  TStoredRows rows(store, *answers.Ids, answers.Sizes, onRow);
  options.Numbers = rows.ToFetch(count);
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
  return rows.Finish();
}

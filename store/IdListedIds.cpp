#include "store/IdListedIds.h"

#include <string>

namespace {

constexpr const char* kCreateIndexById = "CREATE INDEX IF NOT EXISTS temp.listed_ids_by_uidl ON listed_ids(uidl)";
constexpr const char* kDropIndexById = "DROP INDEX IF EXISTS temp.listed_ids_by_uidl";

// A second line for a number leaves the number without an id (NULL); the
// lines of such numbers go, then every id that two numbers share.
constexpr const char* kAdd =
    "INSERT INTO temp.listed_ids(number, uidl) VALUES (?1, ?2) ON CONFLICT(number) DO UPDATE SET uidl = NULL";
constexpr const char* kLeaveOutShared =
    "DELETE FROM temp.listed_ids WHERE uidl IS NULL"
    " OR uidl IN (SELECT uidl FROM temp.listed_ids GROUP BY uidl HAVING count(*) > 1)";

}  // namespace

TIdListedIds::TIdListedIds(TIdSqlite& db) : db_(db) {
  db_.Execute("CREATE TEMP TABLE IF NOT EXISTS listed_ids(number INTEGER PRIMARY KEY, uidl TEXT)");
  db_.Execute(kCreateIndexById);
  add_ = std::make_unique<TIdSqlStatement>(db_, kAdd);
  range_ = std::make_unique<TIdSqlStatement>(
      db_, "SELECT number, uidl FROM temp.listed_ids WHERE number BETWEEN ?1 AND ?2 ORDER BY number");
  numberOf_ = std::make_unique<TIdSqlStatement>(db_, "SELECT number FROM temp.listed_ids WHERE uidl = ?1");
}

TIdListedIds::~TIdListedIds() = default;

void TIdListedIds::Replace(const std::function<void(const TIdUniqueIdLine& add)>& fill) {
  Forget();
  db_.Execute("DELETE FROM temp.listed_ids");
  TIdSqlTransaction transaction(db_, TIdSqlTransaction::TLock::Deferred);
  // The index by id is made once the answer is in, not kept up to date line
  // by line (a rollback brings it back).
  db_.Execute(kDropIndexById);
  fill([this](int number, std::string_view id) {
    add_->Bind(1, std::int64_t{number}).Bind(2, id);
    add_->Run();
  });
  db_.Execute(kCreateIndexById);
  db_.Execute(kLeaveOutShared);
  transaction.Commit();
}

std::string TIdListedIds::IdOf(int number) {
  if (number < 1) return {};
  if (first_ == 0 || number < first_ || number >= first_ + kIdsPerRead) {
    first_ = number - (number - 1) % kIdsPerRead;
    read_.assign(kIdsPerRead, std::string());
    range_->Bind(1, first_).Bind(2, first_ + kIdsPerRead - 1);
    while (range_->Step()) read_[static_cast<std::size_t>(range_->Integer(0) - first_)] = range_->Text(1);
    range_->Reset();
  }
  return read_[static_cast<std::size_t>(number - first_)];
}

int TIdListedIds::NumberOf(std::string_view id) {
  numberOf_->Bind(1, id);
  const int number = numberOf_->Step() ? static_cast<int>(numberOf_->Integer(0)) : 0;
  numberOf_->Reset();
  return number;
}

void TIdListedIds::Forget() {
  first_ = 0;
  read_.clear();
}

/*
 * Wraps an SQLite connection, its prepared statements and its transactions, turning each failing
 * result code into EIdStoreError. Statements and transactions hold a reference to their TIdSqlite
 * and raise through its Fail, so the connection must outlive them.
 */
#include "store/IdSqlite.h"

#include <sqlite3.h>

namespace {

// With extended result codes the low byte is the primary code, so the mask matches SQLITE_CORRUPT
// and SQLITE_NOTADB in any of their extended forms.
bool IsCorruption(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

TIdSqlite::TIdSqlite(const std::string& path) {
  // A connection is used by one thread at a time (its owner's), so SQLite's
  // own locking of it on every call is cost without use.
  const int code =
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    // A failed open can still yield a handle whose message is more specific than the code's
    // generic text; that handle must be closed all the same.
    const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw EIdStoreError(path + ": " + reason, IsCorruption(code));
  }
  // From here on, Fail receives extended codes, which is why IsCorruption masks them.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

TIdSqlite::~TIdSqlite() { sqlite3_close_v2(db_); }

// SQLite leaves autocommit mode while a BEGIN is open, so 0 means a transaction is open.
bool TIdSqlite::InTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

void TIdSqlite::Execute(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) Fail(code);
}

void TIdSqlite::Fail(int code) const { throw EIdStoreError(sqlite3_errmsg(db_), IsCorruption(code)); }

TIdSqlStatement::TIdSqlStatement(TIdSqlite& db, const char* sql) : db_(db) {
  const int code = sqlite3_prepare_v2(db.Handle(), sql, -1, &statement_, nullptr);
  if (code != SQLITE_OK) db.Fail(code);
}

TIdSqlStatement::~TIdSqlStatement() { sqlite3_finalize(statement_); }

TIdSqlStatement& TIdSqlStatement::Bind(int index, std::string_view text) {
  const int code =
      sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) db_.Fail(code);
  return *this;
}

TIdSqlStatement& TIdSqlStatement::Bind(int index, std::int64_t value) {
  const int code = sqlite3_bind_int64(statement_, index, value);
  if (code != SQLITE_OK) db_.Fail(code);
  return *this;
}

TIdSqlStatement& TIdSqlStatement::BindBlob(int index, std::string_view bytes) {
  // A zero-length blob is still a blob, not NULL.
  const int code = sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                                       SQLITE_TRANSIENT);
  if (code != SQLITE_OK) db_.Fail(code);
  return *this;
}

bool TIdSqlStatement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // Resetting ends the failed run, so the statement can be stepped again once the error has been
  // handled.
  sqlite3_reset(statement_);
  db_.Fail(code);
}

void TIdSqlStatement::Run() {
  while (Step()) {
  }
  Reset();
}

void TIdSqlStatement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::int64_t TIdSqlStatement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string TIdSqlStatement::Text(int column) const {
  // Read as a blob, text and blob columns both come back as stored bytes; NULL gives no pointer
  // and 0 bytes, hence an empty string.
  const void* bytes = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  if (bytes == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

TIdSqlTransaction::TIdSqlTransaction(TIdSqlite& db, TLock lock) : db_(db) {
  db_.Execute(lock == TLock::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

TIdSqlTransaction::~TIdSqlTransaction() {
  // The result is ignored, since a destructor must not raise; if COMMIT failed, open_ is still
  // true, so the rollback runs then as well.
  if (open_) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TIdSqlTransaction::Commit() {
  db_.Execute("COMMIT");
  open_ = false;
}

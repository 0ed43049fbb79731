#pragma once
// A thin owner of an SQLite connection and its prepared statements. Every
// value reaches SQL through a bound parameter, never through the SQL text.
//
//   TIdSqlite db(path);                 // raises EIdStoreError when it cannot open
//   TIdSqlStatement put(db, "INSERT INTO t(a, b) VALUES (?1, ?2)");
//   put.Bind(1, "text").Bind(2, 42).Run();
//   TIdSqlStatement get(db, "SELECT a FROM t WHERE b = ?1");
//   for (get.Bind(1, 42); get.Step();) use(get.Text(0));
//
// Failures raise EIdStoreError with SQLite's own reason; Corrupt() tells a
// file that is not a usable database (damaged, or not a database at all).
#include <cstdint>
#include <string>
#include <string_view>

#include "headers/IdException.h"

struct sqlite3;
struct sqlite3_stmt;

class EIdStoreError : public EIdException {
public:
  EIdStoreError(std::string message, bool corrupt) : EIdException(std::move(message)), corrupt_(corrupt) {}
  // The database file is damaged or is no database.
  bool Corrupt() const noexcept { return corrupt_; }

private:
  bool corrupt_;
};

class TIdSqlite {
public:
  // How long a writer waits for another process's lock before failing.
  static constexpr int kBusyTimeoutMs = 10000;

  explicit TIdSqlite(const std::string& path);
  ~TIdSqlite();
  TIdSqlite(const TIdSqlite&) = delete;
  TIdSqlite& operator=(const TIdSqlite&) = delete;

  // Runs SQL without parameters (schema, pragmas, transactions).
  void Execute(const char* sql);
  sqlite3* Handle() const { return db_; }
  // Whether a transaction is open (its writes may still be rolled back).
  bool InTransaction() const;
  // Raises EIdStoreError for the connection's last failure.
  [[noreturn]] void Fail(int code) const;

private:
  sqlite3* db_ = nullptr;
};

class TIdSqlStatement {
public:
  TIdSqlStatement(TIdSqlite& db, const char* sql);
  ~TIdSqlStatement();
  TIdSqlStatement(const TIdSqlStatement&) = delete;
  TIdSqlStatement& operator=(const TIdSqlStatement&) = delete;

  TIdSqlStatement& Bind(int index, std::string_view text);
  TIdSqlStatement& Bind(int index, std::int64_t value);
  TIdSqlStatement& BindBlob(int index, std::string_view bytes);
  // The next row: true while there is one. Reset() makes it runnable again.
  bool Step();
  // Steps to the end (a statement without rows) and resets.
  void Run();
  void Reset();

  std::int64_t Integer(int column) const;
  // Text or blob bytes of a column; empty for NULL.
  std::string Text(int column) const;

private:
  TIdSqlite& db_;
  sqlite3_stmt* statement_ = nullptr;
};

// A write transaction, rolled back unless committed. Immediate (BEGIN
// IMMEDIATE): the database's write lock is taken at once, so two writers
// queue instead of failing half-way. Deferred: locks are taken as the
// statements need them, so a transaction that writes only temporary tables
// (private to the connection) locks no other process out.
class TIdSqlTransaction {
public:
  enum class TLock { Immediate, Deferred };
  explicit TIdSqlTransaction(TIdSqlite& db, TLock lock = TLock::Immediate);
  ~TIdSqlTransaction();
  TIdSqlTransaction(const TIdSqlTransaction&) = delete;
  TIdSqlTransaction& operator=(const TIdSqlTransaction&) = delete;
  void Commit();

private:
  TIdSqlite& db_;
  bool open_ = true;
};

#pragma once
// The index of an account's store, an SQLite database: per message its
// unique id (UIDL), size, its number on the server at the last listing (or
// gone from the server), the header lines TOP n 0 gave, the lines the list
// row is made from (From, Subject, Date, Content-Type), the row's finished
// fields as the front end made them from those lines, and the Maildir file
// of the whole message once fetched.
//
// The schema carries the application id kApplicationId and the version
// kSchemaVersion (PRAGMA application_id, user_version); Open refuses a file
// that is damaged, no database, another program's, or of a version it does
// not know (EIdStoreError, Corrupt() true), so the caller can set it aside.
// An index of the version before is upgraded in place: what it holds stays.
// The database runs in WAL mode with a busy timeout: another process may read
// and write the same index at the same time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/IdListedIds.h"
#include "store/IdSqlite.h"

// One message the index knows.
struct TIdStoredMessage {
  std::string UniqueId;
  std::int64_t Size = -1;
  // The message's number at the last listing; 0 once gone from the server.
  int Number = 0;
  bool Gone = false;
  // The lines a row is made from (RowHeaderOf the header).
  std::string RowHeader;
  // The row's fields in the front end's own form, made from RowHeader; empty
  // when none were kept (an index of the version before, or a header written
  // without them).
  std::string RowFields;
  // The whole message's Maildir file name, empty when not fetched.
  std::string File;
  // The Maildir the file is in; empty: the store's own.
  std::string Maildir;
};

class TIdStoreIndex {
public:
  static constexpr std::int32_t kApplicationId = 0x4d524458;  // "MRDX"
  static constexpr int kSchemaVersion = 2;

  // Opens or creates the index at path (file mode 0600).
  explicit TIdStoreIndex(const std::string& path);
  ~TIdStoreIndex();

  // Every message, by unique id (the whole index, without header lines).
  std::unordered_map<std::string, TIdStoredMessage> ByUniqueId();
  // Every message in list order: those on the server by number, then the
  // gone ones in the order they first arrived. ForEachInListOrder hands them
  // over one at a time, for memory that does not grow with the index (the
  // callback must not write to the index).
  std::vector<TIdStoredMessage> InListOrder();
  void ForEachInListOrder(const std::function<void(const TIdStoredMessage&)>& onMessage);
  // The message at position (from 1) in list order; none past the end.
  std::optional<TIdStoredMessage> InListOrderAt(int position);
  // How many messages the index holds.
  int Count();
  // The messages on the server numbered first to last, by number (as the
  // last MarkPresent numbered them).
  std::vector<TIdStoredMessage> Present(int first, int last);
  // The number and size of each message on the server numbered 1 to last,
  // in no particular order (the callback must not write to the index).
  void ForEachPresentSize(int last, const std::function<void(int number, std::int64_t size)>& onMessage);
  std::optional<TIdStoredMessage> Find(const std::string& uniqueId);
  // The header lines TOP n 0 gave for the message; empty when unknown.
  std::string Header(const std::string& uniqueId);

  // Records the header of a listed message, with the row's fields made from
  // it (or none). A size other than the one known forgets the stored file
  // (the server's message is not the one fetched).
  void PutHeader(const std::string& uniqueId, std::int64_t size, int number, const std::string& header,
                 const std::string& rowHeader, const std::string& rowFields = std::string());
  // Records the fetched whole message's file (and its header, for a message
  // not listed before); the row's fields are made again from that header.
  void PutFile(const std::string& uniqueId, std::int64_t size, int number, const std::string& header,
               const std::string& rowHeader, const std::string& file, const std::string& maildir);
  // Keeps the row's fields made from rowHeader, unless the message's row
  // lines changed meanwhile (another reader of the store recorded another
  // header).
  void PutRowFields(const std::string& uniqueId, const std::string& rowHeader, const std::string& rowFields);
  // The unique ids of this session's listing (its UIDL answer), kept in a
  // temporary table of this connection.
  TIdListedIds& Listed();
  // The store's own Maildir files that committed writes of this index stopped
  // naming (a size other than the one known, a copy fetched again), each
  // handed over once; none while a transaction is open.
  std::vector<std::string> TakeReleasedFiles();
  // The server's mailbox as Listed() holds it now: those messages are there,
  // numbered so, every other one is gone.
  void MarkPresent();
  // The same for a mailbox given in memory (number -> unique id), which
  // Listed() then holds.
  void MarkPresent(const std::unordered_map<int, std::string>& present);

  // Groups the writes that follow into one transaction until Commit (or the
  // object's end, which rolls back); writes outside a batch commit one by one.
  class Batch {
  public:
    explicit Batch(TIdStoreIndex& index) : transaction_(*index.db_) {}
    void Commit() { transaction_.Commit(); }

  private:
    TIdSqlTransaction transaction_;
  };

private:
  void CheckSchema();
  void CreateSchema();
  void UpgradeFromVersion1();
  void RemakeRowHeaders();
  void WatchReleasedFiles();
  // The statement of sql, prepared once for the index's life.
  TIdSqlStatement& Prepared(std::unique_ptr<TIdSqlStatement>& statement, const char* sql);

  std::unique_ptr<TIdSqlite> db_;
  // Statements run once per message, kept prepared (declared after db_:
  // they go first).
  std::unique_ptr<TIdSqlStatement> putHeader_, putRowFields_, find_, header_, present_;
  std::unique_ptr<TIdListedIds> listed_;
};

// The From, Subject, Date and Content-Type lines of a header, with their
// continuation lines: what a list row is made from (Content-Type names the
// charset 8-bit header bytes are read in).
std::string RowHeaderOf(const std::string& header);

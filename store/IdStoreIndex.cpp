/*
 * Keeps one SQLite row per message unique id: its size, its server number, a gone mark, the
 * header, the listed header lines, row fields and a stored file with its Maildir. Opening makes
 * the file private, then CheckSchema creates the schema in an empty file, refuses a foreign or
 * damaged one, or upgrades version 1. The Put methods upsert by uidl, and MarkPresent renumbers
 * rows from temp.listed_ids and marks the others gone. A temporary trigger records files that rows
 * stop naming, which TakeReleasedFiles hands out only outside a transaction.
 */
#include "store/IdStoreIndex.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

namespace {

constexpr const char* kCreateSchema =
    "CREATE TABLE messages("
    " uidl TEXT PRIMARY KEY NOT NULL,"
    " size INTEGER NOT NULL,"
    " number INTEGER NOT NULL,"
    " gone INTEGER NOT NULL DEFAULT 0,"
    " header BLOB NOT NULL,"
    " row_header BLOB NOT NULL,"
    " file TEXT NOT NULL DEFAULT '',"
    " maildir TEXT NOT NULL DEFAULT '',"
    " row_fields BLOB NOT NULL DEFAULT x'');"
    "CREATE INDEX messages_order ON messages(gone, number);";

// MessageAt reads these columns by position, so the two must change together.
constexpr const char* kColumns = "uidl, size, number, gone, row_header, file, maildir, row_fields";
// Header lines read per step while an upgrade makes the row lines again.
constexpr int kRowHeadersPerStep = 512;
// Those on the server by number, then the gone ones as they first arrived.
constexpr const char* kListOrder = " ORDER BY gone, number, rowid";

TIdStoredMessage MessageAt(const TIdSqlStatement& row) {
  TIdStoredMessage message;
  message.UniqueId = row.Text(0);
  message.Size = row.Integer(1);
  message.Number = static_cast<int>(row.Integer(2));
  message.Gone = row.Integer(3) != 0;
  message.RowHeader = row.Text(4);
  message.File = row.Text(5);
  message.Maildir = row.Text(6);
  message.RowFields = row.Text(7);
  return message;
}

// The index file exists with mode 0600 before SQLite opens it (SQLite gives
// its journal files the database file's mode).
void CreatePrivateFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw EFCreateError(Format(RSIdText::FCreateError, path.c_str(), std::strerror(errno)));
  close(fd);
}

std::int64_t Pragma(TIdSqlite& db, const char* sql) {
  TIdSqlStatement statement(db, sql);
  return statement.Step() ? statement.Integer(0) : 0;
}

bool StartsWithField(const std::string& line, std::string_view name) {
  // The name must be followed at once by ':': "Subject: x" matches Subject, but "Subjects: x" and
  // a bare "Subject" do not.
  return line.size() > name.size() && line[name.size()] == ':' && SameText(line.substr(0, name.size()), name);
}

}  // namespace

TIdStoreIndex::TIdStoreIndex(const std::string& path) {
  CreatePrivateFile(path);
  db_ = std::make_unique<TIdSqlite>(path);
  CheckSchema();
  // With WAL, NORMAL keeps the index whole through any crash; a power cut may
  // lose the last writes, which the next listing makes again.
  db_->Execute("PRAGMA synchronous=NORMAL");
  // This comes after CheckSchema because the trigger is created on main.messages, which must
  // already exist.
  WatchReleasedFiles();
}

// A file of the store's own Maildir whose entry stops naming it (another
// message arrived under that id, or a copy in another Maildir replaced it)
// is recorded by this connection as its writes happen, and rolled back with
// them, so that it is removed only once the change is committed.
void TIdStoreIndex::WatchReleasedFiles() {
  // The trigger fires when a row whose file lies in the store's own Maildir (maildir empty, file
  // set) gets another file or a non-empty maildir; e.g. file "a" becoming "b" records "a". Temp
  // objects belong to this connection alone.
  db_->Execute(
      "CREATE TEMP TABLE released_files(file TEXT NOT NULL);"
      "CREATE TEMP TRIGGER release_file AFTER UPDATE OF file, maildir ON main.messages"
      " WHEN old.maildir = '' AND old.file != '' AND (new.file != old.file OR new.maildir != '')"
      " BEGIN INSERT INTO released_files(file) VALUES (old.file); END;");
}

std::vector<std::string> TIdStoreIndex::TakeReleasedFiles() {
  // Inside a transaction the release could still be rolled back.
  if (db_->InTransaction()) return {};
  std::vector<std::string> files;
  TIdSqlStatement released(*db_, "SELECT file FROM temp.released_files");
  while (released.Step()) files.push_back(released.Text(0));
  // Once handed out, the files are forgotten, so each one is returned by a single call.
  db_->Execute("DELETE FROM temp.released_files");
  return files;
}

TIdStoreIndex::~TIdStoreIndex() = default;

void TIdStoreIndex::CheckSchema() {
  // Reading the header page first: a file that is no database fails here.
  const std::int64_t application = Pragma(*db_, "PRAGMA application_id");
  const std::int64_t version = Pragma(*db_, "PRAGMA user_version");
  if (application == 0 && version == 0 && Pragma(*db_, "SELECT count(*) FROM sqlite_master") == 0) {
    CreateSchema();
    return;
  }
  // Both refusals are marked corrupt, like a damaged file, so a caller meets one kind of error for
  // any file it cannot use.
  if (application != kApplicationId) throw EIdStoreError("not an index of this program", true);
  if (version != kSchemaVersion && version != 1)
    throw EIdStoreError("index version " + std::to_string(version) + " unknown", true);
  {
    // quick_check yields a single "ok" row when it finds no damage. The braces finalize the
    // statement before any upgrade begins.
    TIdSqlStatement check(*db_, "PRAGMA quick_check");
    if (!check.Step() || check.Text(0) != "ok") throw EIdStoreError("index damaged", true);
  }
  if (version == 1) UpgradeFromVersion1();
}

// Version 1 kept no row fields, and its row lines lacked Content-Type. The
// messages, their headers and files stay as they are: the user's stored
// copies and offline reading survive the upgrade.
void TIdStoreIndex::UpgradeFromVersion1() {
  // Immediate, so the version is re-read under the write lock, and two processes never both
  // upgrade.
  TIdSqlTransaction transaction(*db_);
  // Another process may have upgraded it while this one waited for the lock.
  if (Pragma(*db_, "PRAGMA user_version") != 1) return;
  db_->Execute("ALTER TABLE messages ADD COLUMN row_fields BLOB NOT NULL DEFAULT x''");
  // This runs in the same transaction, so a failure part-way rolls back the new column as well,
  // and the version stays 1.
  RemakeRowHeaders();
  db_->Execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
  transaction.Commit();
}

// Step by step, so that the headers of a large index are never all held.
void TIdStoreIndex::RemakeRowHeaders() {
  // Keyset paging: each step reads up to kRowHeadersPerStep rows past the last rowid written, and
  // the read is reset before the writes run.
  TIdSqlStatement read(*db_, "SELECT rowid, header FROM messages WHERE rowid > ?1 ORDER BY rowid LIMIT ?2");
  TIdSqlStatement write(*db_, "UPDATE messages SET row_header = ?2 WHERE rowid = ?1");
  std::int64_t after = 0;
  for (bool more = true; more;) {
    std::vector<std::pair<std::int64_t, std::string>> step;
    read.Bind(1, after).Bind(2, std::int64_t{kRowHeadersPerStep});
    while (read.Step()) step.emplace_back(read.Integer(0), RowHeaderOf(read.Text(1)));
    read.Reset();
    // A short step is the last one. With exactly 1024 rows, the steps read 512, 512 and then 0.
    more = step.size() == kRowHeadersPerStep;
    for (const auto& [rowid, rowHeader] : step) {
      write.Bind(1, rowid).BindBlob(2, rowHeader);
      write.Run();
      after = rowid;
    }
  }
}

void TIdStoreIndex::CreateSchema() {
  // WAL cannot be entered inside a transaction, so it is set first; the mode is kept in the file
  // for later openings.
  db_->Execute("PRAGMA journal_mode=WAL");
  TIdSqlTransaction transaction(*db_);
  // Another process may have created it while this one waited for the lock.
  if (Pragma(*db_, "PRAGMA user_version") == kSchemaVersion) return;
  db_->Execute(kCreateSchema);
  db_->Execute(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
  db_->Execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
  transaction.Commit();
}

// uidl is the primary key, so no two rows share a key. The key is copied before the message is
// moved, because the order in which emplace's arguments are evaluated is not fixed.
std::unordered_map<std::string, TIdStoredMessage> TIdStoreIndex::ByUniqueId() {
  std::unordered_map<std::string, TIdStoredMessage> all;
  TIdSqlStatement rows(*db_, (std::string("SELECT ") + kColumns + " FROM messages").c_str());
  while (rows.Step()) {
    TIdStoredMessage message = MessageAt(rows);
    std::string key = message.UniqueId;
    all.emplace(std::move(key), std::move(message));
  }
  return all;
}

std::vector<TIdStoredMessage> TIdStoreIndex::InListOrder() {
  std::vector<TIdStoredMessage> all;
  ForEachInListOrder([&all](const TIdStoredMessage& message) { all.push_back(message); });
  return all;
}

void TIdStoreIndex::ForEachInListOrder(const std::function<void(const TIdStoredMessage&)>& onMessage) {
  TIdSqlStatement rows(*db_, (std::string("SELECT ") + kColumns + " FROM messages" + kListOrder).c_str());
  while (rows.Step()) onMessage(MessageAt(rows));
}

std::optional<TIdStoredMessage> TIdStoreIndex::InListOrderAt(int position) {
  // Positions count from 1 in list order: position 3 becomes OFFSET 2.
  if (position < 1) return std::nullopt;
  TIdSqlStatement row(*db_, (std::string("SELECT ") + kColumns + " FROM messages" + kListOrder +
                             " LIMIT 1 OFFSET ?1").c_str());
  row.Bind(1, std::int64_t{position} - 1);
  if (!row.Step()) return std::nullopt;
  return MessageAt(row);
}

int TIdStoreIndex::Count() {
  return static_cast<int>(Pragma(*db_, "SELECT count(*) FROM messages"));
}

std::vector<TIdStoredMessage> TIdStoreIndex::Present(int first, int last) {
  // Static, so the text is built once; Prepared keeps the statement in present_, and it is reset
  // after each use.
  static const std::string sql =
      std::string("SELECT ") + kColumns + " FROM messages WHERE gone = 0 AND number BETWEEN ?1 AND ?2 ORDER BY number";
  TIdSqlStatement& rows = Prepared(present_, sql.c_str());
  rows.Bind(1, std::int64_t{first}).Bind(2, std::int64_t{last});
  std::vector<TIdStoredMessage> present;
  while (rows.Step()) present.push_back(MessageAt(rows));
  rows.Reset();
  return present;
}

void TIdStoreIndex::ForEachPresentSize(int last, const std::function<void(int, std::int64_t)>& onMessage) {
  TIdSqlStatement rows(*db_, "SELECT number, size FROM messages WHERE gone = 0 AND number BETWEEN 1 AND ?1");
  rows.Bind(1, std::int64_t{last});
  while (rows.Step()) onMessage(static_cast<int>(rows.Integer(0)), rows.Integer(1));
}

// Prepares sql on the first call only. Later calls ignore sql, so each member must always be used
// with the same text.
TIdSqlStatement& TIdStoreIndex::Prepared(std::unique_ptr<TIdSqlStatement>& statement, const char* sql) {
  if (!statement) statement = std::make_unique<TIdSqlStatement>(*db_, sql);
  return *statement;
}

std::optional<TIdStoredMessage> TIdStoreIndex::Find(const std::string& uniqueId) {
  static const std::string sql = std::string("SELECT ") + kColumns + " FROM messages WHERE uidl = ?1";
  TIdSqlStatement& row = Prepared(find_, sql.c_str());
  row.Bind(1, uniqueId);
  std::optional<TIdStoredMessage> found;
  if (row.Step()) found = MessageAt(row);
  row.Reset();
  return found;
}

std::string TIdStoreIndex::Header(const std::string& uniqueId) {
  TIdSqlStatement& row = Prepared(header_, "SELECT header FROM messages WHERE uidl = ?1");
  row.Bind(1, uniqueId);
  std::string header = row.Step() ? row.Text(0) : std::string();
  row.Reset();
  return header;
}

void TIdStoreIndex::PutHeader(const std::string& uniqueId, std::int64_t size, int number, const std::string& header,
                              const std::string& rowHeader, const std::string& rowFields) {
  // In SET, size means the row's old size whatever the order of the assignments. A known uidl
  // keeps its file and maildir only when the size matches; e.g. 900 becoming 950 empties both, and
  // the trigger records the old file.
  TIdSqlStatement& put = Prepared(putHeader_,
                      "INSERT INTO messages(uidl, size, number, header, row_header, row_fields)"
                      " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                      " ON CONFLICT(uidl) DO UPDATE SET"
                      "  file = CASE WHEN size = excluded.size THEN file ELSE '' END,"
                      "  maildir = CASE WHEN size = excluded.size THEN maildir ELSE '' END,"
                      "  size = excluded.size, number = excluded.number, gone = 0,"
                      "  header = excluded.header, row_header = excluded.row_header,"
                      "  row_fields = excluded.row_fields");
  put.Bind(1, uniqueId).Bind(2, size).Bind(3, std::int64_t{number}).BindBlob(4, header).BindBlob(5, rowHeader);
  put.BindBlob(6, rowFields);
  put.Run();
}

void TIdStoreIndex::PutRowFields(const std::string& uniqueId, const std::string& rowHeader,
                                 const std::string& rowFields) {
  TIdSqlStatement& put =
      Prepared(putRowFields_, "UPDATE messages SET row_fields = ?3 WHERE uidl = ?1 AND row_header = ?2");
  put.Bind(1, uniqueId).BindBlob(2, rowHeader).BindBlob(3, rowFields);
  put.Run();
}

void TIdStoreIndex::PutFile(const std::string& uniqueId, std::int64_t size, int number, const std::string& header,
                            const std::string& rowHeader, const std::string& file, const std::string& maildir) {
  // Row fields survive only when the new row_header equals the stored one; otherwise they are
  // emptied.
  TIdSqlStatement put(*db_,
                      "INSERT INTO messages(uidl, size, number, header, row_header, file, maildir)"
                      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
                      " ON CONFLICT(uidl) DO UPDATE SET size = excluded.size, number = excluded.number, gone = 0,"
                      "  row_fields = CASE WHEN row_header = excluded.row_header THEN row_fields ELSE '' END,"
                      "  header = excluded.header, row_header = excluded.row_header,"
                      "  file = excluded.file, maildir = excluded.maildir");
  put.Bind(1, uniqueId).Bind(2, size).Bind(3, std::int64_t{number}).BindBlob(4, header).BindBlob(5, rowHeader);
  put.Bind(6, file).Bind(7, maildir);
  put.Run();
}

TIdListedIds& TIdStoreIndex::Listed() {
  if (!listed_) listed_ = std::make_unique<TIdListedIds>(*db_);
  return *listed_;
}

void TIdStoreIndex::MarkPresent() {
  // Listed() ensures the listed-id object exists on this connection before the updates read
  // temp.listed_ids.
  Listed();
  // Only what changed is written: a mailbox that did not change costs reads.
  TIdSqlTransaction transaction(*db_);
  // Listed rows take the listed number and lose the gone mark. Rows that already match are
  // skipped, so an unchanged mailbox writes nothing.
  db_->Execute(
      "UPDATE messages SET number = listed.number, gone = 0 FROM temp.listed_ids AS listed"
      " WHERE messages.uidl = listed.uidl AND (messages.number != listed.number OR messages.gone != 0)");
  // Each unlisted row becomes number 0, gone 1, unless it already is; number 0 keeps gone rows out
  // of the number ranges that Present and ForEachPresentSize read.
  db_->Execute(
      "UPDATE messages SET number = 0, gone = 1 WHERE (gone = 0 OR number != 0)"
      " AND NOT EXISTS (SELECT 1 FROM temp.listed_ids AS listed WHERE listed.uidl = messages.uidl)");
  transaction.Commit();
}

void TIdStoreIndex::MarkPresent(const std::unordered_map<int, std::string>& present) {
  Listed().Replace([&present](const TIdUniqueIdLine& add) {
    for (const auto& [number, uniqueId] : present) add(number, uniqueId);
  });
  MarkPresent();
}

// Keeps the From, Subject, Date and Content-Type fields with their folded lines, in order and with
// their line ends. Whether to keep is decided at each field start and carries over its
// continuation lines: "Subject: a\r\n b\r\nTo: x\r\n" gives "Subject: a\r\n b\r\n".
std::string RowHeaderOf(const std::string& header) {
  std::string rows;
  bool keeping = false;
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find('\n', start);
    end = end == std::string::npos ? header.size() : end + 1;
    const std::string line = header.substr(start, end - start);
    const bool continuation = line[0] == ' ' || line[0] == '\t';
    if (!continuation)
      keeping = StartsWithField(line, "From") || StartsWithField(line, "Subject") || StartsWithField(line, "Date") ||
                StartsWithField(line, "Content-Type");
    if (keeping) rows += line;
    start = end;
  }
  return rows;
}

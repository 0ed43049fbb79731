#pragma once
// The unique ids the server gives its messages in this session (its UIDL
// answer), number -> id, kept in a temporary table of the index's database
// connection, so that a mailbox of any size costs no memory per message:
// SQLite keeps a few pages of it in memory and the rest in a temporary file
// of its own (deleted as it is made), gone with the connection.
//
// The ids that cannot name one message are left out as TIdUniqueIdCollector
// leaves them out: both lines of a number given two, and every id given to
// more than one number.
//
//   index.Listed().Replace([&](const TIdUniqueIdLine& add) { ReadUIDLLines(pop3, count, add); });
//   std::string id = index.Listed().IdOf(3);  // empty: message 3 has none
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pop3/IdPOP3UIDL.h"
#include "store/IdSqlite.h"

class TIdListedIds {
public:
  // The table, in the connection's temporary schema.
  static constexpr const char* kTable = "temp.listed_ids";

  explicit TIdListedIds(TIdSqlite& db);
  ~TIdListedIds();

  // Replaces the ids with the lines fill hands to add (an answer as it is
  // read), in one transaction of the temporary table alone, which holds no
  // lock on the index. When fill fails, no ids are left and the failure
  // passes on.
  void Replace(const std::function<void(const TIdUniqueIdLine& add)>& fill);

  // Message number's id; empty when it has none. Ids are read
  // kIdsPerRead numbers at a time, so that going through the messages in
  // order costs one read per batch.
  std::string IdOf(int number);
  // The number of the message with this id; 0 when none has it.
  int NumberOf(std::string_view id);

private:
  static constexpr int kIdsPerRead = 512;

  void Forget();

  TIdSqlite& db_;
  // Declared after db_: they go first.
  std::unique_ptr<TIdSqlStatement> add_, range_, numberOf_;
  // The ids of numbers first_ to first_ + kIdsPerRead - 1 (0: none read).
  std::int64_t first_ = 0;
  std::vector<std::string> read_;
};

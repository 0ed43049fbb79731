#pragma once
// Whole messages into the store: one read on demand (show, save, raw, the
// window's reading), or every message the store lacks (sync). A message is
// written to the Maildir's tmp/ as its lines arrive and renamed into cur/
// only when its "." line has been read, so a cut download leaves no file
// that looks whole; the index records it only then.
#include <cstdint>
#include <functional>
#include <string>

#include "pop3/IdPOP3.h"

class TIdMailStore;
class TIdMaildir;

// The path of message number's stored copy. "UIDL number" names it and
// "LIST number" gives its size now: a copy the index knows with that size
// (or when LIST is refused) is used as it is, no RETR. Else "RETR number"
// stores it first; a stored copy of another size is replaced (its file in
// the store's own Maildir removed), as the server's message with that id is
// not the one stored. Empty when the message has no usable unique id (the
// server refused UIDL): nothing is stored, the caller fetches it itself. A
// refused RETR raises EIdProtocolReplyError, as does a refused LIST when
// nothing is stored.
std::string StoredCopy(TIdPOP3& pop3, TIdMailStore& store, int number);

struct TIdSyncCounts {
  int Fetched = 0;     // messages stored by this run
  int Stored = 0;      // messages the store held already
  int WithoutId = 0;   // messages without a usable unique id: not stored
  int Refused = 0;     // RETR refused
};

// After each message fetched: bytes fetched so far, of total.
using TIdSyncProgress = std::function<void(std::int64_t done, std::int64_t total)>;

struct TIdSyncOptions {
  // Bytes of answers (by LIST's sizes) asked for and not yet read, at most;
  // one RETR always goes, however large its message.
  static constexpr std::int64_t kDefaultWindowBytes = 1 << 20;
  // RETR commands in flight at most.
  static constexpr int kMaxCommandsInFlight = 256;

  // The Maildir to write to; empty: the store's own.
  std::string Maildir;
  std::int64_t WindowBytes = kDefaultWindowBytes;
  TIdSyncProgress OnProgress;
};

// Fetches every one of the count messages the store lacks (pipelined RETR
// when the server allows it), records each, and deletes nothing. Messages
// without a usable unique id are skipped, as the store could not tell them
// apart next time. A refused RETR is counted and the sync goes on; a
// connection failure passes on (what was stored stays).
TIdSyncCounts SyncStore(TIdPOP3& pop3, TIdMailStore& store, int count, const TIdSyncOptions& options);

#pragma once
// Listing a mailbox through the local store: after the login one "UIDL" and
// one "LIST" (pipelined when the server allows), then "TOP n 0" only for the
// messages whose unique id the index does not know with that size; the rows
// of the others come from the index. Each row fetched is recorded in the
// index; messages the index knows that are no longer on the server are
// marked gone there (their stored copies stay readable).
//
// A server that refuses UIDL is listed as ListMailbox lists it, and nothing is
// recorded. So is every message without a usable id (IdPOP3UIDL.h): it is
// fetched by TOP each time. Rows come in message order, as ListMailbox gives
// them, with the same failures.
#include <functional>
#include <string>
#include <string_view>

#include "pop3/IdPOP3Listing.h"
#include "pop3/IdPOP3UIDL.h"

class TIdMailStore;
struct TIdStoredMessage;

// A stored row's failure when another reader of the store changed the
// message's entry during the listing (a second listing shows it again).
inline constexpr const char* kStoredRowChanged = "The stored header changed during the listing; list again";

// The answers to UIDL and LIST for messages 1 to count. UIDL's lines go
// where the caller says, a line at a time (for a store: its index's
// Listed()), so the answer is never held whole here.
struct TIdMailboxIds {
  bool UniqueIds = false;  // false: the server refused UIDL
  TIdListedSizes Sizes;
};

// Sends "UIDL" and "LIST" (in one write when the server allows pipelining)
// and reads both answers, UIDL's usable lines to onLine (ReadUIDLLines).
TIdMailboxIds ReadMailboxIds(TIdPOP3& pop3, int count, const TIdUniqueIdLine& onLine);
// The same with UIDL's answer into store's Listed() ids.
TIdMailboxIds ReadMailboxIds(TIdPOP3& pop3, TIdMailStore& store, int count);
// Records which messages are on the server now, as the store's Listed() ids
// say (the others are gone); only when UIDL and LIST answered, so that a
// refusal marks nothing gone.
void MarkPresent(TIdMailStore& store, const TIdMailboxIds& mailbox);

// What a listing took from where.
struct TIdStoredListingCounts {
  bool UniqueIds = false;  // the server gave unique ids (the store was used)
  int Fetched = 0;         // rows read by TOP
  int FromStore = 0;       // rows from the index
};

TIdStoredListingCounts ListWithStore(TIdPOP3& pop3, TIdMailStore& store, TIdMessage& message, int count,
                                     const TIdListingRow& onRow);

// A row with the unique id of its message: empty when the message has none
// (or the server gave none), so that only its number names it.
using TIdStoredListingRow = std::function<void(const TIdListedMessage& row, const std::string& uniqueId)>;
// The same listing, each row with its message's unique id: a front end that
// keeps rows across sessions names their messages by it, since a number
// holds for one session only.
TIdStoredListingCounts ListWithStore(TIdPOP3& pop3, TIdMailStore& store, TIdMessage& message, int count,
                                     const TIdStoredListingRow& onRow);

// What a front end keeps of each listed row in the index: the row's
// finished fields in its own form, so that the next listing hands them back
// instead of reading the stored header again.
struct TIdRowFieldsKeeper {
  // The fields of a row made from its header (as TOP n 0 gave it, or as
  // stored).
  std::function<std::string(const TIdMessage& header)> Make;
  // Whether fields kept before can be used as they are (made in the same
  // form under the same settings).
  std::function<bool(std::string_view fields)> Usable;
};
// A row with its message's unique id (as TIdStoredListingRow) and its
// fields. A row whose fields were kept in the index comes without its
// header: row.Header is then an empty message.
using TIdKeptFieldsRow =
    std::function<void(const TIdListedMessage& row, const std::string& uniqueId, std::string_view fields)>;
// The same listing, each row with its fields: those of a stored row read
// from the index when usable; else made from its header, and kept in the
// index with each header recorded or read.
TIdStoredListingCounts ListWithStore(TIdPOP3& pop3, TIdMailStore& store, TIdMessage& message, int count,
                                     const TIdRowFieldsKeeper& keeper, const TIdKeptFieldsRow& onRow);

// The row of a message the index knows, numbered number: its stored From,
// Subject and Date applied into header; a header that cannot be applied
// gives the row's Error instead of a failure.
TIdListedMessage StoredRow(int number, const TIdStoredMessage& stored, TIdMessage& header);

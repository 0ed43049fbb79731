#pragma once
// Listing a mailbox: the header (TOP n 0) and, when asked, the size of
// messages 1 to count of an open POP3 session, handed over one row at a time,
// in order, as the server's answers arrive.
//
//   TIdMessage message;
//   ListMailbox(pop3, message, pop3.CountMessages(), {}, [](const TIdListedMessage& row) {
//     if (!row.Error.empty()) ...;   // this message failed; the listing goes on
//     show(row.Number, row.Size, row.Header.Subject);
//   });
//
// Sizes come from one multi-line LIST for the whole mailbox, sent first.
// When the session's server announced PIPELINING (RFC 2449), the commands go
// out ahead of their answers: as many as fit in WindowBytes of command bytes
// whose answers have not been read yet, topped up as answers are read. The
// bound keeps the commands in flight far below any socket buffer, so a
// blocking write never waits for a server that is itself waiting for us to
// read (RFC 2449 asks this of clients with blocking writes). Without
// PIPELINING one command is in flight at a time.
//
// One message failing never stops the listing; its row carries the reason in
// Error and shows what could be read:
//   - TOP refused ("-ERR"): the server's text (its tag when it has none); no
//     header.
//   - header fields that cannot be applied: that failure's text; the raw
//     header lines are kept.
//   - a LIST line with a negative size or one beyond 32 bits: "Server
//     error: a size of <size> octets is impossible" (the size cut to
//     kMaxShownSizeBytes, then "..."); Size -1. A size that is not a number
//     is not a failure: Size -1, as MessageSize gives for it.
//   - LIST refused: every row carries the server's text; Size -1.
// Texts from the server are cut to kMaxRowErrorBytes (headers/IdBudget.h).
//
// The LIST answer is read a line at a time into one number per message
// (sizes of messages beyond kMaxListedSizes are not kept: Size -1); lines
// for numbers beyond the STAT count are passed over.
// The whole listing fails (the exception passes on) when the session does:
// connection failures, a reply tagged neither "+OK" nor "-ERR", an exception
// from onRow, and a STAT count above every message number the LIST answer
// gave: EIdException "Message count in STAT reply beyond LIST reply", and a
// LIST answer of more lines than the count and kListLinesMargin:
// EIdException "LIST reply longer than the STAT count". When
// commands are still in flight at that moment, the connection is out of
// step with the server and is closed first (no QUIT), so the next command
// fails clearly and connecting again works.
#include <cstddef>
#include <functional>
#include <string>

#include "pop3/IdPOP3.h"

class TIdMessage;

// One listed message.
struct TIdListedMessage {
  int Number = 0;
  // Octets, from LIST; -1 when not asked for or not usable.
  int Size = -1;
  // The header as TOP n 0 gave it, fields applied (cleared for each row).
  const TIdMessage& Header;
  // Why this message failed; empty when it did not.
  std::string Error;
};

struct TIdListingOptions {
  // Command bytes in flight at most when pipelining (CR LF included); one
  // command always goes, however long.
  static constexpr std::size_t kDefaultWindowBytes = 4096;

  // Ask one LIST for every message's size.
  bool Sizes = true;
  std::size_t WindowBytes = kDefaultWindowBytes;
};

using TIdListingRow = std::function<void(const TIdListedMessage& row)>;

// Lists messages 1 to count (nothing for count <= 0) through message, which
// each row clears and refills.
void ListMailbox(TIdPOP3& pop3, TIdMessage& message, int count, const TIdListingOptions& options,
                 const TIdListingRow& onRow);

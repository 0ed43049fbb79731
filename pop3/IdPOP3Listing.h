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
// Sizes come from one multi-line LIST for the whole mailbox, sent first
// (or read before by the caller: KnownSizes).
// When the session's server announced PIPELINING (RFC 2449), the commands go
// out ahead of their answers: as many as fit in the window of command bytes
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
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pop3/IdPOP3.h"

class TIdMessage;

// One listed message.
struct TIdListedMessage {
  int Number = 0;
  // Octets, from LIST; -1 when not asked for or not usable.
  int Size = -1;
  // The header as TOP n 0 gave it (cleared for each row): its raw lines, and
  // the fields a row reads applied (TIdMessage::ApplyListedHeaders).
  const TIdMessage& Header;
  // Why this message failed; empty when it did not.
  std::string Error;
};

// A multi-line LIST answer, kept compactly while it is read: one number per
// message (for messages 1 to kMaxListedSizes), so a long answer costs four
// bytes a message, not its lines.
class TIdListedSizes {
public:
  // Keeps what a line says of message number (1 to the STAT count).
  void Set(int number, int size);
  // A size the server cannot mean (negative, beyond 32 bits); its text is
  // kept, cut, for the first kMaxKeptSizeTexts such lines.
  void SetImpossible(int number, std::string_view sizeText);

  // The size LIST gave message number; -1 when it gave none or none usable,
  // or refused.
  int Size(int number) const;
  // Why message number has no size from a LIST that answered: its size was
  // impossible; empty when it was not.
  std::string Error(int number) const;

  int Highest = 0;      // the highest message number the answer gave
  std::string Refusal;  // the server's text when it refused LIST

private:
  static constexpr int kUnknown = -1;
  static constexpr int kImpossible = -2;
  static constexpr std::size_t kMaxKeptSizeTexts = 1024;

  std::vector<std::int32_t> sizes_;
  std::unordered_map<int, std::string> impossibleTexts_;
};

struct TIdListingOptions {
  // The window of command bytes in flight when pipelining grows with the
  // mailbox from kMinWindowBytes to kMaxWindowBytes: a few hundred commands
  // keep a small mailbox's answers flowing, a large one over a slow link
  // needs thousands. The ceiling stays far below what the server's receive
  // buffer takes while it is itself blocked writing answers to us.
  static constexpr std::size_t kMinWindowBytes = 4096;
  static constexpr std::size_t kMaxWindowBytes = 32768;
  // Bytes of window per message listed.
  static constexpr std::size_t kWindowBytesPerMessage = 4;

  // Ask one LIST for every message's size.
  bool Sizes = true;
  // Command bytes in flight at most when pipelining (CR LF included); one
  // command always goes, however long. None given: WindowFor(count).
  std::optional<std::size_t> WindowBytes;
  // The messages to send TOP n 0 for, ascending; none given: 1 to count.
  std::optional<std::vector<int>> Numbers;
  // Sizes already read (ReadListAnswer); with them no LIST is sent.
  const TIdListedSizes* KnownSizes = nullptr;

  static std::size_t WindowFor(int count);
};

using TIdListingRow = std::function<void(const TIdListedMessage& row)>;

// Lists messages 1 to count (nothing for count <= 0), or those of
// options.Numbers, through message, which each row clears and refills.
void ListMailbox(TIdPOP3& pop3, TIdMessage& message, int count, const TIdListingOptions& options,
                 const TIdListingRow& onRow);

// Reads the answer to a LIST already sent (lines for numbers above count are
// left out); a refusal is kept in Refusal. An answer of more lines than count
// and kListLinesMargin raises EIdException "LIST reply longer than the STAT
// count" with the rest of the answer unread: the caller closes the
// connection (DropOutOfStep), out of step with the server.
TIdListedSizes ReadListAnswer(TIdPOP3& pop3, int count);
// The reply text of a refusal (cut to kMaxRowErrorBytes), or "-ERR" when it
// has none.
std::string RefusalText(const TIdPOP3& pop3);

#pragma once
// What one message or one session may cost the reader, whatever its sender or
// server wrote: every limit on bytes that come from outside, in one place, so
// that each reader of such bytes consults the same named bound. docs/LIMITS.md
// tells for each what happens at the limit and why it has its value.
#include <cstddef>
#include <cstdint>

// --- a header (the message's own, and each part's) ---------------------------

// Lines that must be held whole (header lines) are kept up to this many bytes
// per unfolded field; the rest of such a line is read and dropped, and the
// message reads on.
inline constexpr std::size_t kMaxHeaderFieldBytes = std::size_t{1} << 20;
// A header is kept up to this many bytes and lines in all; lines past them
// are read and dropped.
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxHeaderLines = 65536;

// The addresses one address field (From, To, Cc, Reply-To) is split into.
// An item costs some 70 bytes whatever its text, so a field of 1 MiB of
// "a," would otherwise hold half a million of them; later addresses of the
// field are not kept.
inline constexpr std::size_t kMaxAddressesPerField = 16384;

// --- the shape of a body ------------------------------------------------------

// Parts one message is split into. The lines after the part that reaches
// the limit are read as plain body text, and the message says it was cut.
inline constexpr int kMaxPartsPerMessage = 4096;
// Multiparts open inside each other. A part that would open one more is
// read as a single part, the lines of its inner parts its content, and the
// message says it was cut.
inline constexpr int kMaxPartDepth = 64;
// The longest boundary taken for one (RFC 2046 allows 70 characters). A
// longer one delimits nothing: its multipart is read as a single part.
inline constexpr std::size_t kMaxBoundaryBytes = 256;

// --- content ------------------------------------------------------------------

// Body lines are read, decoded and written in pieces of at most this size,
// so a line of any length costs no more memory than this.
inline constexpr std::size_t kContentPieceBytes = 65536;

// One text (a text part, or the body lines between two parts) is held in
// memory up to this many bytes and line ends (CR and LF bytes: one string
// per line costs far more than its bytes for a text of short lines); past
// either it goes on in a temporary file.
inline constexpr std::int64_t kTextMemoryBytes = std::int64_t{1} << 20;
inline constexpr std::int64_t kTextMemoryLines = 32768;  // 16384 CR LF lines

// Every part (and every run of body lines between parts) may keep this much
// in memory whatever the others hold: a decoded attachment up to
// kPartMemoryBytes, a text up to both. Only what outgrows it goes to a file,
// so a message makes at most its size / kPartMemoryBytes files.
inline constexpr std::int64_t kPartMemoryBytes = 1024;
inline constexpr std::int64_t kPartMemoryLines = 32;
// The text held in memory beyond that, across all texts of a message; past
// it, a text that outgrows kPartMemoryBytes or kPartMemoryLines goes on in
// a temporary file.
inline constexpr std::int64_t kMessageTextMemoryBytes = std::int64_t{4} << 20;
inline constexpr std::int64_t kMessageTextMemoryLines = 65536;

// The content header fields and names that parts keep (Content-Type,
// Content-Transfer-Encoding, Content-Disposition, the suggested names),
// across all parts of a message. A field that does not fit what is left is
// not kept, and the message says it was cut.
inline constexpr std::size_t kMessagePartFieldBytes = std::size_t{1} << 20;

// What reception has spent of one message's allowances; it starts afresh
// with each message.
struct TIdMessageSpending {
  std::int64_t TextBytes = 0;      // text held beyond each text's own part allowance
  std::int64_t TextLineEnds = 0;
  std::size_t PartFieldBytes = 0;  // fields and names kept by parts

  // The bytes and line ends a new text may hold in memory: its part
  // allowance, or more while the message's text allowance lasts, never more
  // than one text's bound.
  std::int64_t TextBytesAllowed() const { return Allowed(kTextMemoryBytes, kPartMemoryBytes, kMessageTextMemoryBytes - TextBytes); }
  std::int64_t TextLinesAllowed() const {
    return Allowed(kTextMemoryLines, kPartMemoryLines, kMessageTextMemoryLines - TextLineEnds);
  }
  // A text of bytes and lineEnds stays in memory: what it holds beyond its
  // part allowance is spent.
  void KeepText(std::int64_t bytes, std::int64_t lineEnds) {
    if (bytes > kPartMemoryBytes) TextBytes += bytes - kPartMemoryBytes;
    if (lineEnds > kPartMemoryLines) TextLineEnds += lineEnds - kPartMemoryLines;
  }
  // Whether a part may keep fields of bytes in all; they are spent when so.
  bool KeepPartFields(std::size_t bytes) {
    if (bytes > kMessagePartFieldBytes - PartFieldBytes) return false;
    PartFieldBytes += bytes;
    return true;
  }

private:
  static std::int64_t Allowed(std::int64_t most, std::int64_t own, std::int64_t left) {
    return left > own ? (left < most ? left : most) : own;
  }
};

// --- the server's replies -------------------------------------------------------

// A reply of several lines ("nnn-" continuation lines) is kept up to this
// many lines and bytes (tags included); one more raises EIdReplyTooLong and
// the connection, out of step with the server, is closed. Blank lines before
// a reply (or between its lines) are skipped up to kMaxReplyLines in a row,
// and a CAPA answer is read up to kMaxReplyBytes.
inline constexpr std::size_t kMaxReplyLines = 512;
inline constexpr std::size_t kMaxReplyBytes = std::size_t{64} << 10;

// --- a mailbox listing ------------------------------------------------------------

// A LIST or UIDL answer is read line by line; one of more lines than the
// STAT count and this margin (room for repeated lines) fails the listing.
inline constexpr std::size_t kListLinesMargin = 1024;
// Sizes are kept for messages 1 to this many; later messages list without a
// size (-1), as when LIST gave none.
inline constexpr int kMaxListedSizes = 1 << 20;
// A size text that is no usable size is named in the row's error up to this
// many bytes (then "..."); the whole row error is cut at kMaxRowErrorBytes.
inline constexpr std::size_t kMaxShownSizeBytes = 24;
inline constexpr std::size_t kMaxRowErrorBytes = 512;

// --- the answer to RETR n or TOP n 0 ----------------------------------------------

// The answer to RETR or TOP of a message is read up to twice the size LIST
// gave it and this many bytes more (room for line ends a server counted as
// one byte, for dot-stuffing, the "." line and small sizes); one that goes
// on is cut, and the connection, out of step, is closed.
inline constexpr std::int64_t kMessageAnswerSlackBytes = 65536;
// The largest answer the reader takes at all: the bound of an answer whose
// message has no known size, and of every answer, whatever its LIST size.
inline constexpr std::int64_t kMaxMessageAnswerBytes = std::int64_t{1} << 30;

// The bytes the answer to RETR or TOP of a message of listedSize (-1: not
// known) may take, as they come (line ends, dot-stuffing and the "." line
// counted).
constexpr std::int64_t MessageAnswerBytes(std::int64_t listedSize) {
  if (listedSize < 0) return kMaxMessageAnswerBytes;
  const std::int64_t most = 2 * listedSize + kMessageAnswerSlackBytes;
  return most < kMaxMessageAnswerBytes ? most : kMaxMessageAnswerBytes;
}

// An answer being read must bring at least this many bytes in every
// ReadTimeout while it still needs more: ReadTimeout bounds each wait, and
// a server sending a byte now and then would otherwise hold the reader for
// as long as it likes.
inline constexpr std::int64_t kMinAnswerBytesPerTimeout = 1024;

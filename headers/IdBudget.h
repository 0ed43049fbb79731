#pragma once
// What one message or one session may cost the reader, whatever its sender or
// server wrote: every limit on bytes that come from outside, in one place, so
// that each reader of such bytes consults the same named bound. docs/LIMITS.md
// tells for each what happens at the limit and why it has its value.
#include <cstddef>
#include <cstdint>

// --- the server's replies -------------------------------------------------------

// A reply of several lines ("nnn-" continuation lines) is kept up to this
// many lines and bytes (tags included); one more raises EIdReplyTooLong and
// the connection, out of step with the server, is closed.
inline constexpr std::size_t kMaxReplyLines = 512;
inline constexpr std::size_t kMaxReplyBytes = std::size_t{64} << 10;

// --- a mailbox listing ------------------------------------------------------------

// A LIST answer is read line by line; lines beyond the STAT count and this
// margin (repeated or extra numbers) are read and dropped.
inline constexpr std::size_t kListLinesMargin = 1024;
// Sizes are kept for messages 1 to this many; later messages list without a
// size (-1), as when LIST gave none.
inline constexpr int kMaxListedSizes = 1 << 20;
// A size text that is no usable size is named in the row's error up to this
// many bytes (then "..."); the whole row error is cut at kMaxRowErrorBytes.
inline constexpr std::size_t kMaxShownSizeBytes = 24;
inline constexpr std::size_t kMaxRowErrorBytes = 512;

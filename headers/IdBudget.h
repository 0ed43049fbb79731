#pragma once
// What one message may cost the reader, whatever its sender wrote: every
// limit on bytes that come from outside, in one place, so that each reader of
// such bytes consults the same named bound. docs/LIMITS.md tells for each
// what happens at the limit and why it has its value.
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

// --- content ------------------------------------------------------------------

// Body lines are read, decoded and written in pieces of at most this size,
// so a line of any length costs no more memory than this.
inline constexpr std::size_t kContentPieceBytes = 65536;

// Decoded text is held in memory up to this many bytes and line ends (CR and
// LF bytes: one string per line costs far more than its bytes for a text of
// short lines); past either it goes on in a temporary file.
inline constexpr std::int64_t kTextMemoryBytes = std::int64_t{1} << 20;
inline constexpr std::int64_t kTextMemoryLines = 32768;  // 16384 CR LF lines

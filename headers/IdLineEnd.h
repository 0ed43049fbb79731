#pragma once
// Where a line of a message ends, the one rule for every reader of message
// lines: the connection, a stream, a text file written by reception.
//
// A line ends at an LF; a CR right before that LF belongs to the line end
// (CR LF, the end RFC 5322 and RFC 1939 write, and the lone LF of servers that
// store mail with Unix line ends, both end a line). A CR anywhere else is a
// byte of the line. It cannot end a line on the connection: a server dot-stuffs
// and ends a message by CR LF lines only, so a "." after a lone CR inside the
// content would end the message early and leave the connection out of step.
// A file or stream of the same bytes reads as the same lines.
#include <cstddef>
#include <cstring>
#include <string_view>

struct TIdLineEnd {
  // Bytes of the line before its end. Without an LF in the bytes: how many
  // surely belong to the line, all but a final CR (an LF may follow it in
  // bytes not yet read).
  std::size_t Content = 0;
  // Bytes of the line end: 2 for CR LF, 1 for a lone LF, 0 when the bytes
  // hold no LF.
  std::size_t Length = 0;
};

// The end of the line that starts bytes. The search for the LF starts at
// from (the bytes before it are known to hold none), so a caller that
// waits for more bytes searches each byte once.
inline TIdLineEnd FindLineEnd(std::string_view bytes, std::size_t from = 0) {
  const std::size_t size = bytes.size();
  const void* found = from < size ? std::memchr(bytes.data() + from, '\n', size - from) : nullptr;
  if (found == nullptr) {
    const bool finalCR = size > 0 && bytes[size - 1] == '\r';
    return {finalCR ? size - 1 : size, 0};
  }
  const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
  if (lf > 0 && bytes[lf - 1] == '\r') return {lf - 1, 2};
  return {lf, 1};
}

// Calls line with each line of text, without its end; a final line end adds
// no empty line, and a last line without one is a line all the same (a final
// CR a byte of it).
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& line) {
  while (!text.empty()) {
    const TIdLineEnd end = FindLineEnd(text);
    if (end.Length == 0) {
      line(text);
      return;
    }
    line(text.substr(0, end.Content));
    text.remove_prefix(end.Content + end.Length);
  }
}

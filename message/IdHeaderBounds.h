#pragma once
// The bounds a header is kept within, line by line as it is read: each
// unfolded field up to kMaxHeaderFieldBytes, the whole header up to
// kMaxHeaderBytes and kMaxHeaderLines lines (headers/IdBudget.h). A line past
// a bound is cut or dropped; the message reads on.
#include <cstddef>
#include <string>

class TIdHeaderBounds {
public:
  // Cuts line (a non-empty header line as read, folding blank kept) to what
  // the bounds leave of it; false when nothing of it is kept. A field cut
  // short loses its later continuation lines too.
  bool Keep(std::string& line);

private:
  std::size_t field_ = 0;
  std::size_t total_ = 0;
  std::size_t lines_ = 0;
};

#include "message/IdHeaderBounds.h"

#include "headers/IdBudget.h"

bool TIdHeaderBounds::Keep(std::string& line) {
  const bool continuation = line[0] == ' ' || line[0] == '\t';
  if (!continuation) field_ = 0;
  const std::size_t room = field_ < kMaxHeaderFieldBytes ? kMaxHeaderFieldBytes - field_ : 0;
  const bool cut = line.size() > room;
  if (cut) line.resize(room);
  // A cut that leaves only the folding blank ends the field; a line of
  // blanks as it came is an ordinary (empty) continuation.
  if (line.empty() || (cut && continuation && line.size() == 1) || total_ + line.size() > kMaxHeaderBytes ||
      lines_ >= kMaxHeaderLines) {
    field_ = kMaxHeaderFieldBytes;  // the field's continuation lines go too
    return false;
  }
  field_ += line.size();
  total_ += line.size();
  ++lines_;
  return true;
}

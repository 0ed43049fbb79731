#pragma once
// A search for one needle that moves forward through a text and remembers
// its last answer, so scanning a stranger's text for a mark from many
// starting points costs one pass instead of one pass per start.
#include <algorithm>
#include <cstddef>
#include <string_view>

// Searches one needle in a text read (and possibly decoded in place) from
// left to right, and remembers the last answer: "the first occurrence at or
// after from_ is at found_ (npos: none)". Asking again from anywhere in between costs nothing,
// and a search from before from_ stops where the remembered part begins, so
// a needle that is missing (or far away) is not looked for over and over.
class TRememberedSearch {
public:
  static constexpr std::size_t npos = std::string_view::npos;
  explicit TRememberedSearch(std::string_view needle) : needle_(needle) {}

  // 0-based position of the first occurrence in text at or after from.
  std::size_t Find(std::string_view text, std::size_t from) {
    if (known_ && from >= from_ && (found_ == npos || from <= found_)) return found_;
    std::size_t found;
    if (known_ && from < from_) {
      const std::size_t stop = std::min(text.size(), from_ + needle_.size() - 1);
      found = text.substr(0, stop).find(needle_, from);
      if (found == npos) found = found_;
    } else {
      found = from > text.size() ? npos : text.find(needle_, from);
    }
    known_ = true, from_ = from, found_ = found;
    return found;
  }
  // The bytes in [start, end) have been replaced (same length).
  void Changed(std::size_t start, std::size_t end) {
    if (!known_ || end <= from_) return;
    if (found_ == npos) {
      from_ = std::max(from_, end);  // beyond the change, still none
    } else if (start < found_ + needle_.size()) {
      known_ = false;
    }
  }

private:
  std::string_view needle_;
  bool known_ = false;
  std::size_t from_ = 0, found_ = npos;
};


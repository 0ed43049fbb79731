#pragma once
// The stack of MIME boundaries of the message being read: the message's own
// boundary at the bottom, the boundary of each open nested multipart above.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "headers/IdClasses.h"

class TIdMIMEBoundary {
public:
  // The boundary parameter of a Content-Type value, in capitals (a-z only),
  // or empty when there is none. A quoted value ends at its closing quote (or
  // runs to the end); an unquoted one ends at ";" or white space ("B" from
  // "boundary=b; charset=x"), and a quoted one loses blanks at its end (a
  // boundary cannot end in one). Blanks around "=" are allowed.
  static std::string ExtractBoundary(std::string_view contentType);

  // The innermost boundary, or empty when the stack is empty.
  std::string CurrentBoundary() const;
  // Puts boundary on top, unless it is empty or equals the top already
  // (without regard to case). Refuses (false) a boundary longer than
  // kMaxBoundaryBytes or one more level than kMaxPartDepth
  // (headers/IdBudget.h): those delimit nothing. ownerPart: the index among
  // the message's parts of the part whose header opened this multipart level
  // (-1: the message).
  bool PushBoundary(std::string_view boundary, int ownerPart = -1);
  // Removes the innermost boundary; raises EListError "List index out of
  // bounds (0)" when the stack is empty.
  void PopBoundary();
  void ClearBoundaries();

  int Count() const { return boundaries_.Count(); }
  // The boundary depth levels out from the innermost (0 is CurrentBoundary);
  // depth below Count().
  const std::string& Boundary(int depth) const;

  // The depth of the innermost boundary equal to boundary without regard to
  // case, or -1 when none is. Constant time at any depth.
  int DepthOf(std::string_view boundary) const;
  // The part that opened the level at depth (see PushBoundary); -1 for the
  // message's own level or an empty stack.
  int OwnerPart(int depth = 0) const;
  // The length of the longest boundary on the stack (0 when it is empty).
  std::size_t LongestBoundary() const { return longest_.empty() ? 0 : longest_.back(); }

private:
  // The innermost last, so that opening and closing a level costs the same at
  // any depth (a message can nest parts thousands deep).
  TStrings boundaries_;
  // Beside each level: the longest boundary up to it, and the levels of each
  // boundary (in capitals), so that neither question walks the stack.
  std::vector<std::size_t> longest_;
  std::unordered_map<std::string, std::vector<int>> levels_;
  std::vector<int> owners_;
};

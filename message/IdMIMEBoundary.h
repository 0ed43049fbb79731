#pragma once
// The stack of MIME boundaries of the message being read: the message's own
// boundary at the bottom, the boundary of each open nested multipart above.
#include <string>
#include <string_view>

#include "headers/IdClasses.h"

class TIdMIMEBoundary {
public:
  // The boundary parameter of a Content-Type value, in capitals (a-z only),
  // or empty when there is none. A quoted value ends at its closing quote (or
  // runs to the end); an unquoted one ends at ";" or white space ("B" from
  // "boundary=b; charset=x"). Blanks around "=" are allowed.
  static std::string ExtractBoundary(std::string_view contentType);

  // The innermost boundary, or empty when the stack is empty.
  std::string CurrentBoundary() const;
  // Puts boundary on top, unless it is empty or equals the top already
  // (without regard to case).
  void PushBoundary(std::string_view boundary);
  // Removes the innermost boundary; raises EListError "List index out of
  // bounds (0)" when the stack is empty.
  void PopBoundary();
  void ClearBoundaries() { boundaries_.Clear(); }

  int Count() const { return boundaries_.Count(); }
  // The boundary depth levels out from the innermost (0 is CurrentBoundary);
  // depth below Count().
  const std::string& Boundary(int depth) const;

private:
  // The innermost last, so that opening and closing a level costs the same at
  // any depth (a message can nest parts thousands deep).
  TStrings boundaries_;
};

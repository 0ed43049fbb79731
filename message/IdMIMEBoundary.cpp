#include "message/IdMIMEBoundary.h"

#include "headers/IdGlobal.h"

std::string TIdMIMEBoundary::ExtractBoundary(std::string_view contentType) {
  std::string rest = Capitals(contentType);
  TakeUntil(rest, "BOUNDARY=");  // leaves rest empty when there is no parameter
  if (!rest.empty() && rest[0] == '"') {
    rest.erase(0, 1);
    return TakeUntil(rest, "\"");
  }
  return rest;
}

std::string TIdMIMEBoundary::CurrentBoundary() const {
  return boundaries_.Empty() ? std::string() : boundaries_[boundaries_.Count() - 1];
}

void TIdMIMEBoundary::PushBoundary(std::string_view boundary) {
  if (boundary.empty()) return;
  if (!boundaries_.Empty() && SameText(CurrentBoundary(), boundary)) return;
  boundaries_.Add(std::string(boundary));
}

// An empty stack raises the list's index error for index 0, as deleting the
// innermost entry of an empty list does.
void TIdMIMEBoundary::PopBoundary() { boundaries_.Delete(boundaries_.Empty() ? 0 : boundaries_.Count() - 1); }

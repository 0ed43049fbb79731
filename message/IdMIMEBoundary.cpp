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
  return boundaries_.Empty() ? std::string() : boundaries_[0];
}

void TIdMIMEBoundary::PushBoundary(std::string_view boundary) {
  if (boundary.empty()) return;
  if (!boundaries_.Empty() && SameText(boundaries_[0], boundary)) return;
  boundaries_.Insert(0, std::string(boundary));
}

void TIdMIMEBoundary::PopBoundary() { boundaries_.Delete(0); }

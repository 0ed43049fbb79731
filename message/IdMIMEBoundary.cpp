#include "message/IdMIMEBoundary.h"

#include <algorithm>

#include "headers/IdBudget.h"
#include "headers/IdGlobal.h"
#include "headers/IdHeaderParameters.h"

std::string TIdMIMEBoundary::ExtractBoundary(std::string_view contentType) {
  const std::optional<TIdHeaderParameter> boundary = FindHeaderParameter(contentType, "boundary");
  if (!boundary) return {};
  std::string value = Capitals(boundary->Value);
  // A boundary cannot hold a blank unless quoted (RFC 2046, section 5.1.1):
  // an unquoted one ends at the first.
  if (!boundary->Quoted) value = value.substr(0, value.find_first_of(" \t"));
  // Nor end in one (its last character is "bcharsnospace"): a quoted one that
  // does is matched without them, as boundary lines lose their trailing
  // white space.
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  return value;
}

const std::string& TIdMIMEBoundary::Boundary(int depth) const { return boundaries_[boundaries_.Count() - 1 - depth]; }

std::string TIdMIMEBoundary::CurrentBoundary() const {
  return boundaries_.Empty() ? std::string() : boundaries_[boundaries_.Count() - 1];
}

bool TIdMIMEBoundary::PushBoundary(std::string_view boundary, int ownerPart) {
  if (boundary.empty() || boundary.size() > kMaxBoundaryBytes || boundaries_.Count() >= kMaxPartDepth) return false;
  if (!boundaries_.Empty() && SameText(CurrentBoundary(), boundary)) return true;
  levels_[Capitals(boundary)].push_back(boundaries_.Count());
  longest_.push_back(std::max(LongestBoundary(), boundary.size()));
  owners_.push_back(ownerPart);
  boundaries_.Add(std::string(boundary));
  return true;
}

// An empty stack raises the list's index error for index 0, as deleting the
// innermost entry of an empty list does.
void TIdMIMEBoundary::PopBoundary() {
  if (boundaries_.Empty()) {
    boundaries_.Delete(0);
    return;
  }
  const auto levels = levels_.find(Capitals(CurrentBoundary()));
  levels->second.pop_back();
  if (levels->second.empty()) levels_.erase(levels);
  longest_.pop_back();
  owners_.pop_back();
  boundaries_.Delete(boundaries_.Count() - 1);
}

void TIdMIMEBoundary::ClearBoundaries() {
  boundaries_.Clear();
  longest_.clear();
  owners_.clear();
  levels_.clear();
}

int TIdMIMEBoundary::DepthOf(std::string_view boundary) const {
  const auto levels = levels_.find(Capitals(boundary));
  return levels == levels_.end() ? -1 : boundaries_.Count() - 1 - levels->second.back();
}

int TIdMIMEBoundary::OwnerPart(int depth) const {
  if (depth < 0 || depth >= Count()) return -1;
  return owners_[owners_.size() - 1 - static_cast<std::size_t>(depth)];
}

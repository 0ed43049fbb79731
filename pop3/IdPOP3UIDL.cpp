/*
 * Parses UIDL answers into message-number-to-id pairs, keeping only ids that follow RFC 1939's
 * length and character rule. ReadUIDLLines checks the reply tag, then streams the multi-line
 * answer through ParseUIDLLine to a callback. ReadUIDLAnswer feeds that callback into a
 * TIdUniqueIdCollector, whose Take drops numbers given twice and ids shared by two messages.
 * UniqueIdOf sends a single-message UIDL and keeps the id only when the server answers for the
 * number asked.
 */
#include "pop3/IdPOP3UIDL.h"

#include <utility>
#include <vector>

#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

namespace {

// "n id" (the multi-line form's line, or the single-line reply's text).
bool ParseUIDLLine(const std::string& line, int& number, std::string& id) {
  std::string rest = Trim(line);
  const std::string numberText = TakeUntil(rest, " ", true);
  // At most nine digits keeps the number within an int; "0" passes here but fails number > 0
  // below.
  if (numberText.empty() || numberText.find_first_not_of("0123456789") != std::string::npos ||
      numberText.size() > 9)
    return false;
  number = IntOrDefault(numberText, 0);
  id = Trim(rest);
  // "3 abc" gives number 3, id "abc"; "3" alone leaves the id empty, which IsUniqueId rejects.
  return number > 0 && IsUniqueId(id);
}

}  // namespace

bool IsUniqueId(std::string_view text) {
  if (text.empty() || text.size() > kMaxUniqueIdLength) return false;
  for (const char c : text)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

bool ReadUIDLLines(TIdPOP3& pop3, int count, const TIdUniqueIdLine& onLine) {
  if (pop3.ExpectReply(TIdReplyCodes{}) != TIdPOP3::kReplyOK) return false;
  pop3.ReadMailboxLines(count, RSIdText::POP3UidlBeyondCount, [&](const std::string& line) {
    int number = 0;
    std::string id;
    // Lines naming numbers above count are passed over, not treated as failures.
    if (ParseUIDLLine(line, number, id) && number <= count) onLine(number, id);
  });
  return true;
}

void TIdUniqueIdCollector::Add(int number, std::string_view id) {
  // A second line for a number keeps the first id but marks the number, so Take drops it.
  if (!ids_.emplace(number, std::string(id)).second) repeated_.insert(number);
}

TIdUniqueIds TIdUniqueIdCollector::Take() {
  for (const int number : repeated_) ids_.erase(number);
  repeated_.clear();
  // An id given to two messages names neither. The ids are counted in place
  // (views into ids, no copies), and erased only once counted.
  std::unordered_map<std::string_view, int> uses;
  uses.reserve(ids_.size());
  // The views point into ids_'s strings, so nothing may be erased until uses is cleared.
  for (const auto& [number, id] : ids_) ++uses[id];
  std::vector<int> shared;
  for (const auto& [number, id] : ids_)
    if (uses.at(id) > 1) shared.push_back(number);
  uses.clear();
  for (const int number : shared) ids_.erase(number);
  return std::move(ids_);
}

std::optional<TIdUniqueIds> ReadUIDLAnswer(TIdPOP3& pop3, int count) {
  TIdUniqueIdCollector ids;
  if (!ReadUIDLLines(pop3, count, [&ids](int number, std::string_view id) { ids.Add(number, id); }))
    return std::nullopt;
  return ids.Take();
}

std::string UniqueIdOf(TIdPOP3& pop3, int number) {
  pop3.WriteLine("UIDL " + std::to_string(number));
  if (pop3.ExpectReply(TIdReplyCodes{}) != TIdPOP3::kReplyOK) return {};
  int answered = 0;
  std::string id;
  // An answer naming another message number is treated as unusable.
  if (!ParseUIDLLine(pop3.LastReply().Text().Text(), answered, id) || answered != number) return {};
  return id;
}

#pragma once
// Unique ids of messages (UIDL, RFC 1939 section 7). An id is the server's
// text: 1 to 70 characters from 0x21 to 0x7E. It names a message across
// sessions, but it is still untrusted input: an id that breaks the rule, or
// that a broken server gives to more than one message, names nothing (the
// message is treated as having no id).
//
//   pop3.WriteLine("UIDL");
//   std::optional<TIdUniqueIds> ids = ReadUIDLAnswer(pop3, count);
//   if (!ids) ...;                              // the server has no UIDL
//   auto found = ids->find(3);                  // message 3's id, if usable
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "pop3/IdPOP3.h"

// Message number -> unique id, for the messages with a usable id.
using TIdUniqueIds = std::unordered_map<int, std::string>;

inline constexpr std::size_t kMaxUniqueIdLength = 70;

// Whether text is a unique id by RFC 1939's rule.
bool IsUniqueId(std::string_view text);

// One line of a UIDL answer: a message number from 1 to the count and an id
// by the rule.
using TIdUniqueIdLine = std::function<void(int number, std::string_view id)>;

// Reads the answer to a "UIDL" already sent a line at a time, nothing kept:
// each line for messages 1 to count with a usable id goes to onLine; false
// when the server refused. The lines are as the server sent them: a number
// may come twice, an id may be given to two messages (the reader of the
// lines leaves such ids out, as TIdUniqueIdCollector does). An answer of
// more lines than count and kListLinesMargin raises EIdException "UIDL reply
// longer than the STAT count" with the rest of it unread: the caller closes
// the connection (DropOutOfStep), out of step with the server.
bool ReadUIDLLines(TIdPOP3& pop3, int count, const TIdUniqueIdLine& onLine);

// The ids of an answer's lines that each name one message: a number given
// two lines has no id, nor has any message whose id another message has too.
class TIdUniqueIdCollector {
public:
  void Add(int number, std::string_view id);
  TIdUniqueIds Take();

private:
  TIdUniqueIds ids_;
  std::unordered_set<int> repeated_;
};

// The whole answer in memory (about 100 bytes a message), for a caller that
// keeps no store: the usable ids of messages 1 to count, as
// TIdUniqueIdCollector keeps them; std::nullopt when the server refused.
// Failures as ReadUIDLLines.
std::optional<TIdUniqueIds> ReadUIDLAnswer(TIdPOP3& pop3, int count);

// "UIDL number": the message's id; empty when the server refuses or the id is
// unusable.
std::string UniqueIdOf(TIdPOP3& pop3, int number);

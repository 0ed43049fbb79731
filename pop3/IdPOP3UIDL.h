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
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pop3/IdPOP3.h"

// Message number -> unique id, for the messages with a usable id.
using TIdUniqueIds = std::unordered_map<int, std::string>;

inline constexpr std::size_t kMaxUniqueIdLength = 70;

// Whether text is a unique id by RFC 1939's rule.
bool IsUniqueId(std::string_view text);

// Reads the answer to a "UIDL" already sent: the usable ids of messages 1 to
// count; std::nullopt when the server refused. Lines for other numbers,
// unusable ids, a second line for one number, and every id given to more than
// one message are left out. An answer of more lines than count and
// kListLinesMargin raises EIdException "UIDL reply longer than the STAT
// count" with the rest of it unread: the caller closes the connection
// (DropOutOfStep), out of step with the server.
std::optional<TIdUniqueIds> ReadUIDLAnswer(TIdPOP3& pop3, int count);

// "UIDL number": the message's id; empty when the server refuses or the id is
// unusable.
std::string UniqueIdOf(TIdPOP3& pop3, int number);

#pragma once
// The rules that turn header values into message fields (used by
// TIdMessage::ApplyHeaders).
#include <string>
#include <string_view>

#include "message/IdMessage.h"

// The charset parameter of a Content-Type value, in capitals (a-z only): the
// text after the first "CHARSET=" up to the next ";" (or, when quoted, up to
// the closing quote). Not trimmed; empty when there is no "CHARSET=", which
// also matches the end of longer names such as "x-charset=" and misses
// "charset = x".
std::string ExtractCharSet(std::string_view contentType);

// The priority a Priority or X-Priority value stands for: "urgent" anywhere
// (any case) is mpHigh, else "non-priority" anywhere is mpLow, else the
// number before the first blank minus one, kept to its low 8 bits (3, that
// is mpNormal, for an empty or non-numeric value).
TIdMessagePriority PriorityFromHeader(std::string_view value);

#pragma once
// The texts the mailbox commands show for a message: sender and size (the
// time of day is TimeOfDayText of headers/IdDateTime.h). They stay Big5
// bytes; the window converts them when it shows them.
#include <string>

class TIdMessage;

// The text of the message's From address item.
std::string SenderText(const TIdMessage& message);
// A size in octets as whole kilobytes (truncated towards zero) followed by
// "k": 1023 -> "0k", 1024 -> "1k", 2560 -> "2k", -1 (no size) -> "0k".
std::string SizeText(int octets);

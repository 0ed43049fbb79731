#pragma once
// The texts the mailbox commands show for a message: sender, time of day and
// size. They stay Big5 bytes; the window converts them when it shows them.
#include <string>

#include "headers/IdClasses.h"

class TIdMessage;

// The text of the message's From address item.
std::string SenderText(const TIdMessage& message);
// The time of day of a date-time as "HH:MM:SS"; the date itself is not shown.
std::string TimeText(TDateTime dateTime);
// A size in octets as whole kilobytes (truncated towards zero) followed by
// "k": 1023 -> "0k", 1024 -> "1k", 2560 -> "2k", -1 (no size) -> "0k".
std::string SizeText(int octets);

#pragma once
// The texts the mailbox commands show for a message besides those of the
// shared display texts (app/common/MessageDisplay.h): sender and size.
#include <string>

class TIdMessage;

// The sender as shown, its name decoded (UTF-8): "Name <address>".
std::string SenderText(const TIdMessage& message);
// A size in octets as whole kilobytes (truncated towards zero) followed by
// "k", where a message under one kilobyte shows as "1k": 1 -> "1k",
// 1023 -> "1k", 1024 -> "1k", 2560 -> "2k"; 0 and -1 (no size) -> "0k".
std::string SizeText(int octets);

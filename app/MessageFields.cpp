#include "app/MessageFields.h"

#include "message/IdMessage.h"

std::string SenderText(const TIdMessage& message) { return message.From.Text(); }

std::string SizeText(int octets) { return std::to_string(octets / 1024) + "k"; }

/*
 * Sender and size texts for the mailbox commands.
 */
#include "app/MessageFields.h"

#include "app/common/MessageDisplay.h"
#include "message/IdMessage.h"

std::string SenderText(const TIdMessage& message) { return SenderOf(message).Text(); }

std::string SizeText(int octets) {
  constexpr int kKilobyte = 1024;
  // Sizes from 1 to 1023 show as 1k rather than 0k; 0 and negative sizes fall through to "0k",
  // since -1 / 1024 truncates to 0.
  if (octets > 0 && octets < kKilobyte) return "1k";
  return std::to_string(octets / kKilobyte) + "k";
}

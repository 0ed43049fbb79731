#include "store/IdMessageFile.h"

#include <memory>

#include "store/IdMessageFileHandler.h"
#include "message/IdMessage.h"
#include "message/IdMessageClient.h"

void ReadMessageFile(const std::string& path, TIdMessage& message) {
  TIdMessageClient reader;
  reader.SetIOHandler(std::make_unique<TIdMessageFileHandler>(path));
  reader.OpenConnection();
  message.ClearMessage();
  // As after "+OK" to RETR: the header up to its blank line, then the body
  // up to the "." line the handler adds.
  if (reader.ReadMessageHeader(message, "").empty()) reader.ReadMessageBody(message, ".");
}

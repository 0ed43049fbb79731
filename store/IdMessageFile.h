#pragma once
// Reading a saved message file (.eml, CR LF or LF line ends, no dot-stuffing)
// through the same reception code a POP3 fetch uses.
#include <string>

class TIdMessage;

// Clears message and reads the file into it: header, then body and parts
// (attachments into temporary files). Raises EIdException "Cannot read "%s":
// %s" when the file cannot be opened, and what reception raises.
void ReadMessageFile(const std::string& path, TIdMessage& message);

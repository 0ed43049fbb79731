#pragma once
// Where reception keeps a decoded attachment: its bytes in a new temporary
// file (platform/IdTempFile.h), which nothing deletes; its part in the
// message, with the names its header proposes.
#include <string>

#include "headers/IdClasses.h"

class TIdAttachment;
class TIdMessage;
class TIdMessageDecoder;

// Opens a new, empty temporary file for an attachment's bytes; raises
// EFCreateError "Cannot create file "%s". %s" when it cannot be made.
TFileStream NewAttachmentFile();

// Adds the attachment that decoder read to message.Parts: its content
// headers, the names it proposes and the path of the file holding its bytes.
TIdAttachment& AddAttachmentPart(TIdMessage& message, const TIdMessageDecoder& decoder, const std::string& path);

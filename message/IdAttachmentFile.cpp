#include "message/IdAttachmentFile.h"

#include "coders/IdHeaderUnicode.h"
#include "coders/IdMessageCoder.h"
#include "message/IdMessage.h"
#include "platform/IdTempFile.h"

namespace {

// The name as UTF-8: as the decoder read it where it knew the name's
// charset, else the name's bytes decoded as a header value is.
std::string SuggestedNameUtf8(const TIdMessageDecoder& decoder) {
  return decoder.FileNameUtf8.empty() ? DecodeHeaderToUtf8(decoder.FileName) : decoder.FileNameUtf8;
}

}  // namespace

TFileStream NewAttachmentFile() { return TFileStream(NewTempFileName(), TFileStream::Mode::Create); }

TIdAttachment& AddAttachmentPart(TIdMessage& message, const TIdMessageDecoder& decoder, const std::string& path) {
  TIdAttachment& part = message.Parts.Add<TIdAttachment>();
  part.ParentPart = decoder.ParentPart;
  part.SetContentType(decoder.HeaderValue("Content-Type"));
  part.SetContentTransfer(decoder.HeaderValue("Content-Transfer-Encoding"));
  part.SetContentDisposition(decoder.HeaderValue("Content-Disposition"));
  part.SuggestedName = decoder.FileName;
  part.SuggestedNameUtf8 = SuggestedNameUtf8(decoder);
  part.SavedFilePath = path;
  return part;
}

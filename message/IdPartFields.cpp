#include "message/IdPartFields.h"

#include <string>
#include <utility>

#include "coders/IdHeaderUnicode.h"
#include "coders/IdMessageCoder.h"
#include "message/IdMessage.h"

namespace {

// The name as UTF-8: as the decoder read it where it knew the name's
// charset, else where no guess is needed; empty otherwise (the front end
// reads the bytes with its fallback charset).
std::string SuggestedNameUtf8(const TIdMessageDecoder& decoder) {
  return decoder.FileNameUtf8.empty() ? HeaderToUtf8WithoutGuess(decoder.FileName, {}) : decoder.FileNameUtf8;
}

}  // namespace

void KeepPartFields(TIdMessage& message, const TIdMessageDecoder& decoder, TIdMessagePart& part) {
  const auto fits = [&message](std::size_t bytes) {
    if (message.Spent.KeepPartFields(bytes)) return true;
    message.LimitReached = true;
    return false;
  };
  part.ParentPart = decoder.ParentPart;
  // The names first: they matter most to a reader of the message.
  auto* attachment = dynamic_cast<TIdAttachment*>(&part);
  if (attachment != nullptr) {
    std::string nameUtf8 = SuggestedNameUtf8(decoder);
    if (fits(decoder.FileName.size() + nameUtf8.size())) {
      attachment->SuggestedName = decoder.FileName;
      attachment->SuggestedNameUtf8 = std::move(nameUtf8);
    }
  }
  const std::string transfer = decoder.HeaderValue("Content-Transfer-Encoding");
  if (fits(transfer.size())) part.SetContentTransfer(transfer);
  const std::string contentType = decoder.HeaderValue("Content-Type");
  if (fits(contentType.size())) part.SetContentType(contentType);
  if (attachment == nullptr) return;
  const std::string disposition = decoder.HeaderValue("Content-Disposition");
  if (fits(disposition.size())) attachment->SetContentDisposition(disposition);
}

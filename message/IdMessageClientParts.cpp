// Reception of the parts of a message body: each part, as its decoder
// classifies it, decoded into a text part or an attachment.
#include <utility>

#include "coders/IdMessageCoder.h"
#include "coders/IdMessageCoderMIME.h"
#include "coders/IdTCPStream.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "message/IdAttachmentFile.h"
#include "message/IdMessage.h"
#include "message/IdMessageClient.h"
#include "message/IdTextSpill.h"

std::optional<std::string> TIdMessageClient::DecodeParts(TIdMessage& message,
                                                         std::unique_ptr<TIdMessageDecoder> decoder,
                                                         bool& messageEnded) {
  while (decoder) {
    decoder->SourceStream = std::make_unique<TIdTCPStream>(*this);
    decoder->ReadPartHeader();
    if (decoder->NotAPart) return std::move(decoder->NextLine);
    switch (decoder->PartKind) {
      case pkText: decoder = ReadTextPart(message, std::move(decoder), messageEnded); break;
      case pkAttachment: decoder = ReadAttachmentPart(message, std::move(decoder), messageEnded); break;
      default:
        // A message cut off inside a part header keeps what was read so far.
        if (message.Truncated) {
          messageEnded = true;
          return std::nullopt;
        }
        throw EIdException(RSIdText::UnknownMessagePartType);
    }
  }
  return std::nullopt;
}

std::unique_ptr<TIdMessageDecoder> TIdMessageClient::ReadTextPart(TIdMessage& message,
                                                                  std::unique_ptr<TIdMessageDecoder> decoder,
                                                                  bool& messageEnded) {
  TIdTextSpill text;
  auto next = decoder->ReadPartBody(text, messageEnded);
  const std::string path = text.CloseFile();
  TIdText& part = message.Parts.Add<TIdText>();
  part.ParentPart = decoder->ParentPart;
  part.SetContentType(decoder->HeaderValue("Content-Type"));
  part.SetContentTransfer(decoder->HeaderValue("Content-Transfer-Encoding"));
  if (!path.empty())
    part.SavedFilePath = path;
  else
    part.TextLines.SetLines(text.Text());  // a zero byte is text too
  return next;
}

std::unique_ptr<TIdMessageDecoder> TIdMessageClient::ReadAttachmentPart(TIdMessage& message,
                                                                        std::unique_ptr<TIdMessageDecoder> decoder,
                                                                        bool& messageEnded) {
  TFileStream file = NewAttachmentFile();
  auto next = decoder->ReadPartBody(file, messageEnded);
  file.Flush();  // a failed write must fail the part, not vanish in the destructor
  AddAttachmentPart(message, *decoder, file.FileName());
  return next;
}

void TIdMessageClient::AddEmptyWholeBodyPart(TIdMessage& message) {
  if (message.Parts.Count() > 0 || !TIdMessageDecoderMIME::WholeBodyIsPart(message)) return;
  TIdMessageDecoderMIME decoder(message, std::string());  // reads nothing: the message's header stands for it
  decoder.ReadPartHeader();
  if (decoder.PartKind != pkAttachment) return;
  TFileStream file = NewAttachmentFile();
  file.Flush();
  AddAttachmentPart(message, decoder, file.FileName());
}

// Reception of the parts of a message body: each part, as its decoder
// classifies it, decoded into a text part or an attachment, within the
// message's budget (headers/IdBudget.h).
#include <utility>

#include "coders/IdMessageCoder.h"
#include "coders/IdTCPStream.h"
#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "message/IdBodyText.h"
#include "message/IdMessage.h"
#include "message/IdMessageClient.h"
#include "message/IdPartFields.h"
#include "message/IdTextSpill.h"

std::optional<std::string> TIdMessageClient::DecodeParts(TIdMessage& message,
                                                         std::unique_ptr<TIdMessageDecoder> decoder,
                                                         TIdBodyText& body, bool& messageEnded) {
  for (bool first = true; decoder; first = false) {
    if (message.Parts.Count() >= kMaxPartsPerMessage) {
      // The next part would pass the limit: what follows is body text.
      message.LimitReached = true;
      return std::nullopt;
    }
    decoder->SourceStream = std::make_unique<TIdTCPStream>(*this);
    decoder->ReadPartHeader();
    if (decoder->NotAPart) return std::move(decoder->NextLine);
    // The body lines before the first part end only where a part truly
    // starts: a false start leaves them growing, bounded as one text.
    if (first) body.Finish();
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
  TIdTextSpill text(message.Spent.TextBytesAllowed(), message.Spent.TextLinesAllowed());
  auto next = decoder->ReadPartBody(text, messageEnded);
  const std::string path = text.CloseFile();
  TIdText& part = message.Parts.Add<TIdText>();
  KeepPartFields(message, *decoder, part);
  if (!path.empty()) {
    part.SavedFilePath = path;
  } else {
    message.Spent.KeepText(static_cast<std::int64_t>(text.Text().size()), text.LineEnds());
    part.TextLines.SetText(text.Text());
  }
  return next;
}

// An attachment stays in memory while it is small; one that grows past
// kPartMemoryBytes goes on in a temporary file.
std::unique_ptr<TIdMessageDecoder> TIdMessageClient::ReadAttachmentPart(TIdMessage& message,
                                                                        std::unique_ptr<TIdMessageDecoder> decoder,
                                                                        bool& messageEnded) {
  TIdTextSpill content(kPartMemoryBytes, kNoLineLimit);
  auto next = decoder->ReadPartBody(content, messageEnded);
  const std::string path = content.CloseFile();
  TIdAttachment& part = message.Parts.Add<TIdAttachment>();
  KeepPartFields(message, *decoder, part);
  if (path.empty())
    part.Content = content.TakeText();
  else
    part.SavedFilePath = path;
  return next;
}

// Reception of the parts of a message body: each part, as its decoder
// classifies it, decoded into a text part or an attachment.
#include <utility>

#include "coders/IdMessageCoder.h"
#include "coders/IdMessageCoderMIME.h"
#include "coders/IdMessageCoderUUE.h"
#include "coders/IdTCPStream.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdHeaderParameters.h"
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

namespace {

bool IsEndLine(std::string_view line) { return SameText(Trim(line), "end"); }

// The lines of a uuencoded block from its begin line at first: the begin
// line, the encoded lines and the end line (or all that is left), with
// every line that starts with "." given one more, as a decoder reads lines
// from the connection.
std::string BlockLines(const TStrings& lines, int first, int& after) {
  std::string block;
  for (after = first + 1; after < lines.Count();) {
    const std::string& line = lines[after++];
    if (!line.empty() && line[0] == '.') block += '.';
    block.append(line).append("\r\n");
    if (IsEndLine(line)) break;
  }
  return block;
}

}  // namespace

// A uuencoded file inside a plain text part is an attachment, as one in a
// plain body is (the begin line followed by a well-formed encoded line or
// "end"): its lines leave the text, and the attachment joins the parts after
// the text, in the same multipart.
void TIdMessageClient::ExtractUuencodedFiles(TIdMessage& message, TIdText& part) {
  const std::string type = MediaTypeOf(part.ContentType());
  if (!type.empty() && type != "text/plain") return;
  TStrings& lines = part.TextLines;
  for (int i = 0; i + 1 < lines.Count(); ++i) {
    auto decoder = TIdMessageDecoderInfoUUE().StartsPart(message, lines[i]);
    if (!decoder || !(IsEncodedLine(lines[i + 1]) || IsEndLine(lines[i + 1]))) continue;
    int after = 0;
    decoder->SourceStream = std::make_unique<TStringStream>(BlockLines(lines, i, after));
    TFileStream file = NewAttachmentFile();
    try {
      decoder->ReadPartHeader();
      bool ended = false;
      decoder->ReadPartBody(file, ended);
      file.Flush();
    } catch (const EIdException&) {
      continue;  // lines no scheme reads: they stay text
    }
    AddAttachmentPart(message, *decoder, file.FileName()).ParentPart = part.ParentPart;
    for (int k = after - 1; k >= i; --k) lines.Delete(k);
    --i;
  }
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
  if (!path.empty()) {
    part.SavedFilePath = path;
  } else {
    part.TextLines.SetLines(text.Text());  // a zero byte is text too
    ExtractUuencodedFiles(message, part);
  }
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

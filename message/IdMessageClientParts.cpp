// Reception of the parts of a message body: each part, as its decoder
// classifies it, decoded into a text part or an attachment, within the
// message's budget (headers/IdBudget.h).
#include <utility>

#include "coders/IdMessageCoder.h"
#include "coders/IdMessageCoderMIME.h"
#include "coders/IdMessageCoderUUE.h"
#include "coders/IdTCPStream.h"
#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdHeaderParameters.h"
#include "headers/IdLineEnd.h"
#include "headers/IdResourceStrings.h"
#include "message/IdBodyText.h"
#include "message/IdMessage.h"
#include "message/IdMessageClient.h"
#include "message/IdPartFields.h"
#include "message/IdTextSpill.h"
#include "platform/IdCharset.h"
#include "platform/IdTempFile.h"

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
    // The body lines before the first part end only where a part truly
    // starts: a false start leaves them growing, bounded as one text. Where
    // the start is sure they end before the part's header is read, so that
    // a text part they make (a long text goes to a file) takes its place in
    // Parts before any multipart that header opens, whose index its inner
    // parts keep (ParentPart).
    const bool sure = !decoder->MayStartNoPart();
    if (first && sure) body.Finish();
    decoder->ReadPartHeader();
    if (decoder->NotAPart) return std::move(decoder->NextLine);
    if (first && !sure) body.Finish();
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

// Adds the attachment decoder read, its bytes in content, to message.Parts.
void AddAttachment(TIdMessage& message, const TIdMessageDecoder& decoder, TIdTextSpill& content) {
  const std::string path = content.CloseFile();
  TIdAttachment& part = message.Parts.Add<TIdAttachment>();
  KeepPartFields(message, decoder, part);
  if (path.empty())
    part.Content = content.TakeText();
  else
    part.SavedFilePath = path;
}

// Decodes the uuencoded block that may start at lines[first] of part into an
// attachment after it; after is set past the block's lines. False when the
// lines start no block (or no scheme reads them): they stay text.
bool ExtractUuencodedFile(TIdMessage& message, const TIdText& part, int first, int& after) {
  const TStrings& lines = part.TextLines;
  auto decoder = TIdMessageDecoderInfoUUE().StartsPart(message, lines[first]);
  if (!decoder || !(IsEncodedLine(lines[first + 1]) || IsEndLine(lines[first + 1]))) return false;
  if (message.Parts.Count() >= kMaxPartsPerMessage) {
    message.LimitReached = true;  // the block stays text
    return false;
  }
  decoder->SourceStream = std::make_unique<TStringStream>(BlockLines(lines, first, after));
  TIdTextSpill content(kPartMemoryBytes, kNoLineLimit);
  try {
    decoder->ReadPartHeader();
    bool ended = false;
    decoder->ReadPartBody(content, ended);
  } catch (const EIdException&) {
    if (content.InFile()) RemoveTempFile(content.CloseFile());
    return false;
  }
  decoder->ParentPart = part.ParentPart;
  AddAttachment(message, *decoder, content);
  return true;
}

}  // namespace

// A uuencoded file inside a plain text part is an attachment, as one in a
// plain body is (the begin line followed by a well-formed encoded line or
// "end"): its lines leave the text, and the attachment joins the parts after
// the text, in the same multipart. The text is rebuilt in one pass, so any
// number of blocks costs time in proportion to the text.
void TIdMessageClient::ExtractUuencodedFiles(TIdMessage& message, TIdText& part) {
  const std::string type = MediaType(part.ContentType());
  if (!type.empty() && type != "text/plain") return;
  TStrings& lines = part.TextLines;
  TStrings kept;
  for (int i = 0; i < lines.Count();) {
    int after = i + 1;
    if (i + 1 < lines.Count() && ExtractUuencodedFile(message, part, i, after)) {
      i = after;
      continue;
    }
    kept.Add(std::move(lines[i++]));
  }
  lines = std::move(kept);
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
    if (CodeUnitBytes(CharsetOf(part.ContentType())) > 1) {
      // In UTF-16 and UTF-32 a CR or LF byte is half a character or less:
      // the text stays whole, as one line of its bytes.
      part.TextLines.Add(text.TakeText());
      return next;
    }
    // Lines as reception reads them (a zero byte is text too).
    ForEachLine(text.Text(), [&part](std::string_view line) { part.TextLines.Add(std::string(line)); });
    ExtractUuencodedFiles(message, part);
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
  AddAttachment(message, *decoder, content);
  return next;
}

void TIdMessageClient::AddEmptyWholeBodyPart(TIdMessage& message) {
  if (message.Parts.Count() > 0 || !TIdMessageDecoderMIME::WholeBodyIsPart(message)) return;
  TIdMessageDecoderMIME decoder(message, std::string());  // reads nothing: the message's header stands for it
  decoder.ReadPartHeader();
  if (decoder.PartKind != pkAttachment) return;
  TIdTextSpill empty(kPartMemoryBytes, kNoLineLimit);
  AddAttachment(message, decoder, empty);  // held in memory: no file for no bytes
}

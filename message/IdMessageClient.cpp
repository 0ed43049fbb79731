#include "message/IdMessageClient.h"

#include <utility>

#include "coders/IdHeaderUnicode.h"
#include "coders/IdMessageCoder.h"
#include "coders/IdTCPStream.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"
#include "platform/IdTempFile.h"

namespace {

// Ends read work when a read leaves, by return or by exception.
class ReadWork {
public:
  explicit ReadWork(TIdComponent& component) : component_(component) { component_.BeginWork(wmRead, 0); }
  ~ReadWork() {
    try {
      component_.EndWork(wmRead);
    } catch (...) {
      // A destructor never throws; a failing OnWorkEnd handler is not reception's failure.
    }
  }
  ReadWork(const ReadWork&) = delete;
  ReadWork& operator=(const ReadWork&) = delete;

private:
  TIdComponent& component_;
};

bool StartsWithTwoDots(const std::string& line) { return line.size() >= 2 && line[0] == '.' && line[1] == '.'; }

}  // namespace

std::string TIdMessageClient::ReadMessageHeader(TIdMessage& message, const std::string& altTerminator) {
  ReadWork work(*this);
  std::string line;
  for (;;) {
    line = ReadLine();
    if (altTerminator.empty() && line == ".") break;
    if (line == altTerminator) break;
    if (!line.empty()) message.RawHeaders.Add(line);
  }
  message.ApplyHeaders();
  return line;
}

void TIdMessageClient::ReadMessageBody(TIdMessage& message, const std::string& delimiter) {
  if (message.NoDecode) {
    CaptureLines(&message.Body, delimiter);
    return;
  }
  ReadWork work(*this);
  bool messageEnded = false;
  while (!messageEnded) {
    std::string line = ReadLine();
    if (line == delimiter) break;
    if (auto decoder = TIdMessageDecoderList::FindPartDecoder(message, line)) {
      DecodeParts(message, std::move(decoder), messageEnded);
      continue;
    }
    if (StartsWithTwoDots(line)) line.erase(0, 1);
    message.Body.Add(std::move(line));
  }
}

void TIdMessageClient::DecodeParts(TIdMessage& message, std::unique_ptr<TIdMessageDecoder> decoder,
                                   bool& messageEnded) {
  while (decoder) {
    decoder->SourceStream = std::make_unique<TIdTCPStream>(*this);
    decoder->ReadPartHeader();
    switch (decoder->PartKind) {
      case pkText: decoder = ReadTextPart(message, std::move(decoder), messageEnded); break;
      case pkAttachment: decoder = ReadAttachmentPart(message, std::move(decoder), messageEnded); break;
      default:
        // A message cut off inside a part header keeps what was read so far.
        if (message.Truncated) {
          messageEnded = true;
          return;
        }
        throw EIdException(RSIdText::UnknownMessagePartType);
    }
  }
}

std::unique_ptr<TIdMessageDecoder> TIdMessageClient::ReadTextPart(TIdMessage& message,
                                                                  std::unique_ptr<TIdMessageDecoder> decoder,
                                                                  bool& messageEnded) {
  TStringStream text;
  auto next = decoder->ReadPartBody(text, messageEnded);
  TIdText& part = message.Parts.Add<TIdText>();
  part.SetContentType(decoder->HeaderValue("Content-Type"));
  part.SetContentTransfer(decoder->HeaderValue("Content-Transfer-Encoding"));
  part.TextLines.SetText(text.DataString());
  return next;
}

std::unique_ptr<TIdMessageDecoder> TIdMessageClient::ReadAttachmentPart(TIdMessage& message,
                                                                        std::unique_ptr<TIdMessageDecoder> decoder,
                                                                        bool& messageEnded) {
  const std::string path = NewTempFileName();
  TFileStream file(path, TFileStream::Mode::Create);
  auto next = decoder->ReadPartBody(file, messageEnded);
  file.Flush();  // a failed write must fail the part, not vanish in the destructor
  TIdAttachment& part = message.Parts.Add<TIdAttachment>();
  part.SetContentType(decoder->HeaderValue("Content-Type"));
  part.SetContentTransfer(decoder->HeaderValue("Content-Transfer-Encoding"));
  part.SetContentDisposition(decoder->HeaderValue("Content-Disposition"));
  part.SuggestedName = decoder->FileName;
  part.SuggestedNameUtf8 = decoder->FileNameUtf8.empty() ? DecodeHeaderToUtf8(decoder->FileName) : decoder->FileNameUtf8;
  part.SavedFilePath = path;
  return next;
}

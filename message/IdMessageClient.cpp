#include "message/IdMessageClient.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "coders/IdHeaderUnicode.h"
#include "coders/IdMessageCoder.h"
#include "coders/IdMessageCoderMIME.h"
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

// The bounds of a message header: each unfolded field up to
// kMaxHeaderFieldBytes, the whole header up to kMaxHeaderBytes and
// kMaxHeaderLines lines. A line past a bound is cut or dropped; the
// message reads on.
class TIdMessageClient::THeaderBounds {
public:
  // Cuts line to what the bounds leave of it; false when nothing of it is kept.
  bool Keep(std::string& line) {
    const bool continuation = line[0] == ' ' || line[0] == '\t';
    if (!continuation) field_ = 0;
    const std::size_t room = field_ < kMaxHeaderFieldBytes ? kMaxHeaderFieldBytes - field_ : 0;
    if (line.size() > room) line.resize(room);
    if (line.empty() || (continuation && line.size() == 1) || total_ + line.size() > kMaxHeaderBytes ||
        lines_ >= kMaxHeaderLines) {
      field_ = kMaxHeaderFieldBytes;  // the field's continuation lines go too
      return false;
    }
    field_ += line.size();
    total_ += line.size();
    ++lines_;
    return true;
  }

private:
  std::size_t field_ = 0;
  std::size_t total_ = 0;
  std::size_t lines_ = 0;
};

std::string TIdMessageClient::ReadMessageHeader(TIdMessage& message, const std::string& altTerminator) {
  ReadWork work(*this);
  std::string line;
  try {
    THeaderBounds bounds;
    for (;;) {
      line = ReadLineKeeping(kMaxHeaderFieldBytes);
      if (altTerminator.empty() && line == ".") break;
      if (line == altTerminator) break;
      if (!line.empty() && bounds.Keep(line)) message.RawHeaders.Add(std::move(line));
    }
  } catch (...) {
    DropOutOfStep();  // the rest of the message is still on its way
    throw;
  }
  try {
    message.ApplyHeaders();
  } catch (...) {
    if (line != ".") DropOutOfStep();  // the body is still on its way
    throw;
  }
  return line;
}

void TIdMessageClient::ReadMessageBody(TIdMessage& message, const std::string& delimiter) {
  try {
    if (message.NoDecode) {
      CaptureLines(&message.Body, delimiter);
      return;
    }
    ReadBodyLines(message, delimiter);
  } catch (...) {
    DropOutOfStep();  // the rest of the message is still on its way
    throw;
  }
}

void TIdMessageClient::ReadBodyLines(TIdMessage& message, const std::string& delimiter) {
  ReadWork work(*this);
  bool messageEnded = false;
  std::string line;
  std::optional<std::string> readAhead;  // a body line a part decoder read past a false start
  while (!messageEnded) {
    // A first piece this long holds any line that ends the message or
    // starts a part; a longer line is content.
    bool ended = true;
    if (readAhead) {
      line = std::move(*readAhead);
      readAhead.reset();
    } else {
      ended = ReadLinePiece(line, std::max(kMaxHeaderFieldBytes, delimiter.size()));
    }
    if (ended && line == delimiter) break;
    if (auto decoder = TIdMessageDecoderList::FindPartDecoder(message, line)) {
      if (!ended) ContinueFirstLine(*decoder);
      readAhead = DecodeParts(message, std::move(decoder), messageEnded);
      if (!readAhead) continue;
      // The line started no part after all: it is body text (the rest of a
      // line too long for one piece went with the decoder).
      ended = true;
    }
    if (StartsWithTwoDots(line)) line.erase(0, 1);
    if (!ended) line += ReadRestOfLine();
    message.Body.Add(std::move(line));
  }
}

// A part that starts with a line longer than its first piece: a decoder
// that took the piece as its first body line reads the rest of the line as
// its continuation; for any other the rest is dropped.
void TIdMessageClient::ContinueFirstLine(TIdMessageDecoder& decoder) {
  auto* mime = dynamic_cast<TIdMessageDecoderMIME*>(&decoder);
  if (mime != nullptr && !mime->FirstLine.empty()) {
    mime->FirstLineContinues = true;
    return;
  }
  std::string skipped;
  while (!ReadLinePiece(skipped, kContentPieceBytes)) {
  }
}

std::string TIdMessageClient::ReadRestOfLine() {
  std::string rest, piece;
  for (bool ended = false; !ended;) {
    ended = ReadLinePiece(piece, kContentPieceBytes);
    rest += piece;
  }
  return rest;
}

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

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
#include "message/IdTextSpill.h"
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
    const bool cut = line.size() > room;
    if (cut) line.resize(room);
    // A cut that leaves only the folding blank ends the field; a line of
    // blanks as it came is an ordinary (empty) continuation.
    if (line.empty() || (cut && continuation && line.size() == 1) || total_ + line.size() > kMaxHeaderBytes ||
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
  const std::string line = ReadMessageHeaderLines(message, altTerminator);
  try {
    message.ApplyHeaders();
  } catch (...) {
    if (line != ".") DropOutOfStep();  // the body is still on its way
    throw;
  }
  return line;
}

std::string TIdMessageClient::ReadMessageHeaderLines(TIdMessage& message, const std::string& altTerminator) {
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

// Body lines outside any part go to message.Body while they are few and
// short. Once the lines since the last part outgrow the bounds of a text
// held in memory (TIdTextSpill), they move, with all that follows up to the
// next part or the end, into a file that becomes a text part in their place
// among the parts, as a long text part does.
class TIdMessageClient::TBodyText {
public:
  explicit TBodyText(TIdMessage& message) : message_(message), first_(message.Body.Count()) {}

  // The next piece of a body line; ended: it ends the line.
  void Add(std::string_view piece, bool ended) {
    if (spill_) {
      spill_->WriteText(piece);
      if (ended) spill_->WriteText("\r\n");
      return;
    }
    line_.append(piece);
    if (!ended) {
      if (static_cast<std::int64_t>(line_.size()) > TIdTextSpill::kMemoryBytes) MoveToFile();
      return;
    }
    bytes_ += static_cast<std::int64_t>(line_.size()) + 2;
    lineEnds_ += 2;
    message_.Body.Add(std::move(line_));
    line_.clear();
    if (bytes_ > TIdTextSpill::kMemoryBytes || lineEnds_ > TIdTextSpill::kMemoryLines) MoveToFile();
  }

  // A part starts or the message ends: a body moved to a file joins the parts.
  void Finish() {
    if (spill_) {
      const std::string path = spill_->CloseFile();
      spill_.reset();
      TIdText& part = message_.Parts.Add<TIdText>();
      part.SetContentType(message_.ContentType);
      part.SavedFilePath = path;
    }
    first_ = message_.Body.Count();
    bytes_ = lineEnds_ = 0;
  }

private:
  void MoveToFile() {
    spill_ = std::make_unique<TIdTextSpill>();
    spill_->MoveToFile();
    TStrings& body = message_.Body;
    for (int i = first_; i < body.Count(); ++i) {
      spill_->WriteText(body[i]);
      spill_->WriteText("\r\n");
    }
    while (body.Count() > first_) body.Delete(body.Count() - 1);
    spill_->WriteText(line_);  // an unfinished line goes on in the file
    std::string().swap(line_);
  }

  TIdMessage& message_;
  int first_;                       // the first Body line since the last part
  std::int64_t bytes_ = 0, lineEnds_ = 0;
  std::string line_;                // the unfinished line, while in memory
  std::unique_ptr<TIdTextSpill> spill_;
};

void TIdMessageClient::ReadBodyLines(TIdMessage& message, const std::string& delimiter) {
  ReadWork work(*this);
  TBodyText body(message);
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
      body.Finish();
      if (!ended) ContinueFirstLine(*decoder);
      readAhead = DecodeParts(message, std::move(decoder), messageEnded);
      if (!readAhead) continue;
      // The line started no part after all: it is body text (the rest of a
      // line too long for one piece went with the decoder).
      ended = true;
    }
    if (StartsWithTwoDots(line)) line.erase(0, 1);
    body.Add(line, ended);
    for (bool lineEnded = ended; !lineEnded;) {
      lineEnded = ReadLinePiece(line, kContentPieceBytes);
      body.Add(line, lineEnded);
    }
  }
  body.Finish();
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
  part.SetContentType(decoder->HeaderValue("Content-Type"));
  part.SetContentTransfer(decoder->HeaderValue("Content-Transfer-Encoding"));
  if (!path.empty())
    part.SavedFilePath = path;
  else
    part.TextLines.SetText(text.Text());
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
  part.SuggestedNameUtf8 =
      decoder->FileNameUtf8.empty() ? HeaderToUtf8WithoutGuess(decoder->FileName, {}) : decoder->FileNameUtf8;
  part.SavedFilePath = path;
  return next;
}

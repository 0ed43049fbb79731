#include "message/IdMessageClient.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "coders/IdMessageCoder.h"
#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"
#include "message/IdBodyText.h"
#include "message/IdHeaderBounds.h"
#include "message/IdMessage.h"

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

// A header field line ("name:", RFC 5322; blanks before the colon as the
// obsolete syntax allows) or a continuation line.
bool IsFieldOrContinuation(std::string_view line) {
  if (line.empty()) return false;
  if (line[0] == ' ' || line[0] == '\t') return true;
  std::size_t at = 0;
  while (at < line.size() && line[at] > ' ' && line[at] < 127 && line[at] != ':') ++at;
  if (at == 0) return false;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at < line.size() && line[at] == ':';
}

}  // namespace

std::string TIdMessageClient::ReadMessageHeader(TIdMessage& message, const std::string& altTerminator) {
  const std::string line = ReadMessageHeaderLines(message, altTerminator);
  try {
    message.ApplyHeaders();
  } catch (...) {
    if (line != ".") DropOutOfStep();  // the body is still on its way
    throw;
  }
  // A message that ended with its header: an attachment by its header is
  // there, empty.
  if (altTerminator.empty() && line == ".") AddEmptyWholeBodyPart(message);
  return line;
}

std::string TIdMessageClient::ReadMessageHeaderLines(TIdMessage& message, const std::string& altTerminator) {
  ReadWork work(*this);
  bodyLinesAhead_.clear();
  firstBodyLineGoesOn_ = false;
  std::string line;
  try {
    TIdHeaderBounds bounds;
    // With another terminator (the answer to TOP n 0) the header ends where
    // it would in the message, and what follows it is read past: a list row
    // shows the fields the opened message shows.
    bool headerEnded = false;
    for (;;) {
      // A header line is kept up to a field's bound (the rest of a longer
      // one is dropped); the first body line, when the body starts without
      // its blank line, goes on whole.
      const bool ended = ReadLinePiece(line, kMaxHeaderFieldBytes);
      const auto dropRest = [&] {
        std::string skipped;
        for (bool skippedAll = ended; !skippedAll;) skippedAll = ReadLinePiece(skipped, kContentPieceBytes);
      };
      if (ended && altTerminator.empty() && line == ".") break;
      if (ended && line == altTerminator) break;
      if (headerEnded) {
        dropRest();
        continue;
      }
      if (line.empty()) {
        headerEnded = true;
        continue;
      }
      if (!IsFieldOrContinuation(line)) {
        // A mailbox file's "From " line before the header is no part of it;
        // a line that does not end the header is a stray line, dropped.
        if ((message.RawHeaders.Count() == 0 && line.starts_with("From ")) || !HeaderEndsAt(line)) {
          dropRest();
          continue;
        }
        if (!altTerminator.empty()) {
          dropRest();
          headerEnded = true;
          continue;
        }
        firstBodyLineGoesOn_ = !ended;
        bodyLinesAhead_.push_back(std::move(line));
        line.clear();
        break;
      }
      dropRest();
      if (bounds.Keep(line)) message.RawHeaders.Add(std::move(line));
    }
  } catch (...) {
    DropOutOfStep();  // the rest of the message is still on its way
    throw;
  }
  return line;
}

bool TIdMessageClient::HeaderEndsAt(std::string_view line) {
  // A boundary line, or text without a colon: the body began without its
  // blank line. A line with a colon but a malformed name ("quite From:", a
  // mailbox "From " line) is a stray line inside the header.
  return line.starts_with("--") || line.find(':') == std::string_view::npos;
}

void TIdMessageClient::ReadMessageBody(TIdMessage& message, const std::string& delimiter) {
  try {
    if (message.NoDecode) {
      for (; !bodyLinesAhead_.empty(); bodyLinesAhead_.pop_front()) {
        std::string& line = bodyLinesAhead_.front();
        if (line == delimiter) {
          bodyLinesAhead_.clear();
          return;
        }
        if (std::exchange(firstBodyLineGoesOn_, false)) AppendRestOfLine(line);
        message.Body.Add(StartsWithTwoDots(line) ? line.substr(1) : line);
      }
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
  TIdBodyText body(message);
  bool messageEnded = false;
  std::string line;
  // Lines read already: by the header past its end, or by a part decoder
  // past a false start.
  std::deque<std::string>& readAhead = bodyLinesAhead_;
  bool anyLine = false;
  while (!messageEnded) {
    // A first piece this long holds any line that ends the message or
    // starts a part; a longer line is content.
    bool ended = true;
    if (!readAhead.empty()) {
      line = std::move(readAhead.front());
      readAhead.pop_front();
      ended = !std::exchange(firstBodyLineGoesOn_, false);
    } else {
      ended = ReadLinePiece(line, std::max(kMaxHeaderFieldBytes, delimiter.size()));
    }
    if (ended && line == delimiter) break;
    anyLine = true;
    auto decoder = TIdMessageDecoderList::FindPartDecoder(message, line);
    if (decoder && message.Parts.Count() >= kMaxPartsPerMessage) {
      // Past the parts limit no line starts a part: it is body text.
      message.LimitReached = true;
      decoder.reset();
    }
    if (decoder) {
      // A start line longer than its first piece: a decoder that took the
      // piece as its first body line reads the rest as its continuation;
      // for any other the rest is dropped.
      if (!ended && !decoder->ContinueFirstLine()) SkipRestOfLine();
      std::optional<std::string> falseStart = DecodeParts(message, std::move(decoder), body, messageEnded);
      if (!falseStart) continue;
      readAhead.push_front(std::move(*falseStart));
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
  if (!anyLine) AddEmptyWholeBodyPart(message);
}

void TIdMessageClient::AppendRestOfLine(std::string& line) {
  std::string piece;
  for (bool ended = false; !ended;) {
    ended = ReadLinePiece(piece, kContentPieceBytes);
    line += piece;
  }
}

void TIdMessageClient::SkipRestOfLine() {
  std::string skipped;
  while (!ReadLinePiece(skipped, kContentPieceBytes)) {
  }
}

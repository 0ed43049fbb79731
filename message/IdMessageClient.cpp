#include "message/IdMessageClient.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "coders/IdMessageCoder.h"
#include "headers/IdBudget.h"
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

}  // namespace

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
    TIdHeaderBounds bounds;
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

void TIdMessageClient::ReadBodyLines(TIdMessage& message, const std::string& delimiter) {
  ReadWork work(*this);
  TIdBodyText body(message);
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
      // A start line longer than its first piece: a decoder that took the
      // piece as its first body line reads the rest as its continuation;
      // for any other the rest is dropped.
      if (!ended && !decoder->ContinueFirstLine()) SkipRestOfLine();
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

void TIdMessageClient::SkipRestOfLine() {
  std::string skipped;
  while (!ReadLinePiece(skipped, kContentPieceBytes)) {
  }
}

/*
 * Collects body lines outside any part: Add keeps whole lines in message.Body until the bytes or
 * line ends since Start exceed the allowance, then MoveToFile copies those lines and the
 * unfinished one into a TIdTextSpill, and later pieces go there. Finish either turns that file
 * into a text part or spends the in-memory totals, then Start counts afresh from the current end
 * of Body.
 */
#include "message/IdBodyText.h"

#include <utility>

#include "message/IdMessage.h"
#include "message/IdTextSpill.h"

TIdBodyText::TIdBodyText(TIdMessage& message) : message_(message), first_(0) { Start(); }

TIdBodyText::~TIdBodyText() = default;

void TIdBodyText::Add(std::string_view piece, bool ended) {
  if (spill_) {
    spill_->WriteText(piece);
    if (ended) spill_->WriteText("\r\n");
    return;
  }
  line_.append(piece);
  if (!ended) {
    // An unfinished line is checked against the byte allowance alone, so a single line that never
    // ends still moves to the file once it is too long.
    if (static_cast<std::int64_t>(line_.size()) > allowedBytes_) MoveToFile();
    return;
  }
  // Each kept line counts 2 extra bytes for its CR LF: a 10-byte line adds 12 to bytes_.
  bytes_ += static_cast<std::int64_t>(line_.size()) + 2;
  lineEnds_ += 2;
  message_.Body.Add(std::move(line_));
  line_.clear();
  if (bytes_ > allowedBytes_ || lineEnds_ > allowedLines_) MoveToFile();
}

void TIdBodyText::Finish() {
  if (spill_) {
    const std::string path = spill_->CloseFile();
    spill_.reset();
    TIdText& part = message_.Parts.Add<TIdText>();
    // The message's Content-Type, as each such part keeps a copy, counts
    // as a part's field.
    if (message_.Spent.KeepPartFields(message_.ContentType.size()))
      part.SetContentType(message_.ContentType);
    else
      message_.LimitReached = true;
    part.SavedFilePath = path;
    part.BodyOutsideParts = true;
  } else {
    message_.Spent.KeepText(bytes_, lineEnds_);
  }
  Start();
}

void TIdBodyText::Start() {
  first_ = message_.Body.Count();
  bytes_ = lineEnds_ = 0;
  allowedBytes_ = message_.Spent.TextBytesAllowed();
  allowedLines_ = message_.Spent.TextLinesAllowed();
}

void TIdBodyText::MoveToFile() {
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

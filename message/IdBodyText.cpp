#include "message/IdBodyText.h"

#include <utility>

#include "headers/IdBudget.h"
#include "message/IdMessage.h"
#include "message/IdTextSpill.h"

TIdBodyText::TIdBodyText(TIdMessage& message) : message_(message), first_(message.Body.Count()) {}

TIdBodyText::~TIdBodyText() = default;

void TIdBodyText::Add(std::string_view piece, bool ended) {
  if (spill_) {
    spill_->WriteText(piece);
    if (ended) spill_->WriteText("\r\n");
    return;
  }
  line_.append(piece);
  if (!ended) {
    if (static_cast<std::int64_t>(line_.size()) > kTextMemoryBytes) MoveToFile();
    return;
  }
  bytes_ += static_cast<std::int64_t>(line_.size()) + 2;
  lineEnds_ += 2;
  message_.Body.Add(std::move(line_));
  line_.clear();
  if (bytes_ > kTextMemoryBytes || lineEnds_ > kTextMemoryLines) MoveToFile();
}

void TIdBodyText::Finish() {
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

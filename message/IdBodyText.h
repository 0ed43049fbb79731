#pragma once
// The body lines of a message that lie outside any part.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TIdMessage;
class TIdTextSpill;

// Body lines outside any part go to message.Body while they are few and
// short. Once the lines since the last part outgrow what a text may hold in
// memory (TIdMessageSpending::TextBytesAllowed and TextLinesAllowed), they
// move, with all that follows up to the next part or the end, into a file
// that becomes a text part in their place among the parts, as a long text
// part does. Lines kept in memory are spent from the message's allowance.
class TIdBodyText {
public:
  explicit TIdBodyText(TIdMessage& message);
  ~TIdBodyText();
  TIdBodyText(const TIdBodyText&) = delete;
  TIdBodyText& operator=(const TIdBodyText&) = delete;

  // The next piece of a body line; ended: it ends the line.
  void Add(std::string_view piece, bool ended);
  // A part starts or the message ends: a body moved to a file joins the parts.
  void Finish();

private:
  void MoveToFile();
  void Start();

  TIdMessage& message_;
  int first_;                       // the first Body line since the last part
  std::int64_t bytes_ = 0, lineEnds_ = 0;
  std::int64_t allowedBytes_ = 0, allowedLines_ = 0;
  std::string line_;                // the unfinished line, while in memory
  std::unique_ptr<TIdTextSpill> spill_;
};

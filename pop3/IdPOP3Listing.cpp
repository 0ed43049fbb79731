#include "pop3/IdPOP3Listing.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <unordered_map>
#include <vector>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"

namespace {

// A text from outside shown in a row, cut to most bytes and marked so.
std::string Cut(std::string_view text, std::size_t most) {
  if (text.size() <= most) return std::string(text);
  return std::string(text.substr(0, most)) + "...";
}

// The bytes of the commands sent and not yet answered, oldest first.
class TCommandWindow {
public:
  explicit TCommandWindow(std::size_t limit) : limit_(limit) {}

  // Whether a command of this many bytes may go now: always when nothing is
  // in flight.
  bool Fits(std::size_t bytes) const { return inFlight_ == 0 || inFlight_ + bytes <= limit_; }
  // Topping up pays off once half the window is free: fewer, fuller writes.
  bool WantsMore() const { return inFlight_ <= limit_ / 2; }
  void Sent(std::size_t bytes) {
    commands_.push_back(bytes);
    inFlight_ += bytes;
  }
  void Answered() {
    inFlight_ -= commands_.front();
    commands_.pop_front();
  }
  bool Empty() const { return commands_.empty(); }

private:
  std::size_t limit_;
  std::size_t inFlight_ = 0;
  std::deque<std::size_t> commands_;
};

bool IsDecimal(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "n size [more]" (RFC 1939 scan listing) for a message 1 to count. A size
// that is not a number is unknown (-1), as MessageSize has it; a number that
// is negative or beyond 32 bits is the server's error. A line without a
// usable message number, or one beyond count, says nothing.
void ParseListLine(const std::string& line, int count, TIdListedSizes& sizes) {
  std::string rest = Trim(line);
  const std::string numberText = TakeUntil(rest, " ", true);
  if (!IsDecimal(numberText)) return;
  const int number = IntOrDefault(numberText, 0);
  if (number <= 0 || number > count) return;
  const std::string sizeText = TakeUntil(rest, " ", true);
  if (!IsDecimal(sizeText)) {
    sizes.Set(number, -1);
    return;
  }
  // Decimal digits that give no value of 0 or more: negative or too large.
  const int size = IntOrDefault(sizeText, -1);
  if (size < 0)
    sizes.SetImpossible(number, sizeText);
  else
    sizes.Set(number, size);
}

// A count that LIST does not bear out would send a TOP for every message
// that is not there.
void CheckCount(const TIdListedSizes& sizes, int count) {
  if (sizes.Refusal.empty() && count > sizes.Highest) throw EIdException(RSIdText::POP3CountBeyondList);
}

void ApplySize(const TIdListedSizes& sizes, TIdListedMessage& row, bool asked) {
  if (!asked) return;
  if (!sizes.Refusal.empty()) {
    if (row.Error.empty()) row.Error = sizes.Refusal;
    return;
  }
  row.Size = sizes.Size(row.Number);
  if (row.Error.empty()) row.Error = sizes.Error(row.Number);
}

// The answer to TOP number 0. A refusal or fields that cannot be applied fail
// the row; anything that leaves the answer unread passes on.
TIdListedMessage ReadRow(TIdPOP3& pop3, TIdMessage& message, int number, int listedSize) {
  message.ClearMessage();
  TIdListedMessage row{number, -1, message, std::string()};
  if (pop3.ExpectReply(TIdReplyCodes{}) != TIdPOP3::kReplyOK) {
    row.Error = RefusalText(pop3);
    return row;
  }
  // "." as the terminator: the blank line after the header does not stop
  // the reading, so the whole answer is consumed; no more of it than the
  // message itself can hold.
  {
    const TIdMessageAnswer answer(pop3, listedSize);
    pop3.ReadMessageHeaderLines(message, ".");
  }
  try {
    message.ApplyListedHeaders();
  } catch (const std::exception& e) {
    row.Error = Cut(e.what(), kMaxRowErrorBytes);
  }
  return row;
}

std::string TopCommand(int number) { return "TOP " + std::to_string(number) + " 0"; }

// The message numbers to list, in order: the ones chosen, or 1 to count
// without a list of them (a STAT count is the server's word, and may be
// far larger than any mailbox).
class TListedNumbers {
public:
  TListedNumbers(const std::optional<std::vector<int>>& chosen, int count) : chosen_(chosen), count_(count) {}

  std::size_t Size() const { return chosen_ ? chosen_->size() : static_cast<std::size_t>(count_); }
  int operator[](std::size_t index) const { return chosen_ ? (*chosen_)[index] : static_cast<int>(index) + 1; }

private:
  const std::optional<std::vector<int>>& chosen_;
  int count_;
};

// Sends the commands not yet sent (LIST first, then TOP n 0 in order) as far
// as the window allows, in one write.
class TListingSender {
public:
  TListingSender(TIdPOP3& pop3, const TListedNumbers& numbers, bool sizes, std::size_t windowBytes)
      : pop3_(pop3), window_(windowBytes), numbers_(numbers), listPending_(sizes) {}

  void TopUp() {
    if (!window_.WantsMore()) return;
    std::vector<std::string> batch;
    if (listPending_ && Add(batch, "LIST")) listPending_ = false;
    while (!listPending_ && next_ < numbers_.Size() && Add(batch, TopCommand(numbers_[next_]))) ++next_;
    pop3_.WriteLines(batch);
  }
  void Answered() { window_.Answered(); }
  bool InFlight() const { return !window_.Empty(); }

private:
  bool Add(std::vector<std::string>& batch, std::string command) {
    const std::size_t bytes = command.size() + 2;
    if (!window_.Fits(bytes)) return false;
    window_.Sent(bytes);
    batch.push_back(std::move(command));
    return true;
  }

  TIdPOP3& pop3_;
  TCommandWindow window_;
  const TListedNumbers& numbers_;
  std::size_t next_ = 0;
  bool listPending_;
};

}  // namespace

std::size_t TIdListingOptions::WindowFor(int count) {
  const std::size_t grown = static_cast<std::size_t>(std::max(count, 0)) * kWindowBytesPerMessage;
  return std::clamp(grown, kMinWindowBytes, kMaxWindowBytes);
}

void TIdListedSizes::Set(int number, int size) {
  Highest = std::max(Highest, number);
  if (number > kMaxListedSizes) return;
  if (static_cast<std::size_t>(number) > sizes_.size()) sizes_.resize(static_cast<std::size_t>(number), kUnknown);
  sizes_[static_cast<std::size_t>(number) - 1] = size;
}

void TIdListedSizes::SetImpossible(int number, std::string_view sizeText) {
  Set(number, kImpossible);
  if (number > kMaxListedSizes || impossibleTexts_.size() >= kMaxKeptSizeTexts) return;
  impossibleTexts_[number] = Cut(sizeText, kMaxShownSizeBytes);
}

int TIdListedSizes::Size(int number) const {
  if (!Refusal.empty() || number <= 0 || static_cast<std::size_t>(number) > sizes_.size()) return kUnknown;
  const int size = sizes_[static_cast<std::size_t>(number) - 1];
  return size == kImpossible ? kUnknown : size;
}

std::string TIdListedSizes::Error(int number) const {
  if (!Refusal.empty() || number <= 0 || static_cast<std::size_t>(number) > sizes_.size() ||
      sizes_[static_cast<std::size_t>(number) - 1] != kImpossible)
    return {};
  const auto text = impossibleTexts_.find(number);
  return Format(RSIdText::POP3ImpossibleSize, text != impossibleTexts_.end() ? text->second.c_str() : "...");
}

std::string RefusalText(const TIdPOP3& pop3) {
  const std::string text = Trim(pop3.LastReply().Text().Text());
  return text.empty() ? std::string("-ERR") : Cut(text, kMaxRowErrorBytes);
}

// A line is read and parsed at a time.
TIdListedSizes ReadListAnswer(TIdPOP3& pop3, int count) {
  TIdListedSizes sizes;
  if (pop3.ExpectReply(TIdReplyCodes{}) != TIdPOP3::kReplyOK) {
    sizes.Refusal = RefusalText(pop3);
    return sizes;
  }
  pop3.ReadMailboxLines(count, RSIdText::POP3ListBeyondCount,
                        [&](const std::string& line) { ParseListLine(line, count, sizes); });
  return sizes;
}

void ListMailbox(TIdPOP3& pop3, TIdMessage& message, int count, const TIdListingOptions& options,
                 const TIdListingRow& onRow) {
  if (count <= 0) return;
  const std::size_t window = !pop3.HasCapability("PIPELINING") ? 0
                             : options.WindowBytes              ? *options.WindowBytes
                                                                : TIdListingOptions::WindowFor(count);
  const TListedNumbers numbers(options.Numbers, count);
  const bool askSizes = options.Sizes && options.KnownSizes == nullptr;
  TListingSender sender(pop3, numbers, askSizes, window);
  try {
    TIdListedSizes sizes;
    if (askSizes) {
      sender.TopUp();
      sizes = ReadListAnswer(pop3, count);
      sender.Answered();
    }
    const TIdListedSizes& known = options.KnownSizes != nullptr ? *options.KnownSizes : sizes;
    if (options.Sizes) CheckCount(known, count);
    for (std::size_t index = 0; index < numbers.Size(); ++index) {
      sender.TopUp();
      TIdListedMessage row = ReadRow(pop3, message, numbers[index], known.Size(numbers[index]));
      sender.Answered();
      ApplySize(known, row, options.Sizes);
      onRow(row);
    }
  } catch (...) {
    // Answers still on their way would be read as the answers to the next
    // commands.
    if (sender.InFlight()) pop3.DropOutOfStep();
    throw;
  }
}

#include "pop3/IdPOP3Listing.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <unordered_map>
#include <vector>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"

namespace {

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

// "n size [more]" (RFC 1939 scan listing). A size that is not a number is
// unknown (-1), as MessageSize has it; a number that is negative or beyond
// 32 bits is the server's error. Returns false for a line without a usable
// message number.
bool ParseListLine(const std::string& line, int& number, TIdListedSize& entry) {
  std::string rest = Trim(line);
  const std::string numberText = TakeUntil(rest, " ", true);
  if (!IsDecimal(numberText)) return false;
  number = IntOrDefault(numberText, 0);
  if (number <= 0) return false;
  const std::string sizeText = TakeUntil(rest, " ", true);
  if (!IsDecimal(sizeText)) return true;
  // Decimal digits that give no value of 0 or more: negative or too large.
  const int size = IntOrDefault(sizeText, -1);
  if (size < 0) {
    entry.Error = Format(RSIdText::POP3ImpossibleSize, sizeText.c_str());
    return true;
  }
  entry.Size = size;
  return true;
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
  const auto found = sizes.ByNumber.find(row.Number);
  if (found == sizes.ByNumber.end()) return;
  row.Size = found->second.Size;
  if (row.Error.empty()) row.Error = found->second.Error;
}

// The answer to TOP number 0. A refusal or fields that cannot be applied fail
// the row; anything that leaves the answer unread passes on.
TIdListedMessage ReadRow(TIdPOP3& pop3, TIdMessage& message, int number) {
  message.ClearMessage();
  TIdListedMessage row{number, -1, message, std::string()};
  if (pop3.ExpectReply(TIdReplyCodes{}) != TIdPOP3::kReplyOK) {
    row.Error = RefusalText(pop3);
    return row;
  }
  // "." as the terminator: the blank line after the header does not stop
  // the reading, so the whole answer is consumed.
  pop3.ReadMessageHeaderLines(message, ".");
  try {
    message.ApplyHeaders();
  } catch (const std::exception& e) {
    row.Error = e.what();
  }
  return row;
}

std::string TopCommand(int number) { return "TOP " + std::to_string(number) + " 0"; }

// Sends the commands not yet sent (LIST first, then TOP n 0 in order) as far
// as the window allows, in one write.
class TListingSender {
public:
  TListingSender(TIdPOP3& pop3, const std::vector<int>& numbers, bool sizes, std::size_t windowBytes)
      : pop3_(pop3), window_(windowBytes), numbers_(numbers), listPending_(sizes) {}

  void TopUp() {
    if (!window_.WantsMore()) return;
    std::vector<std::string> batch;
    if (listPending_ && Add(batch, "LIST")) listPending_ = false;
    while (!listPending_ && next_ < numbers_.size() && Add(batch, TopCommand(numbers_[next_]))) ++next_;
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
  const std::vector<int>& numbers_;
  std::size_t next_ = 0;
  bool listPending_;
};

std::vector<int> AllNumbers(int count) {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  for (int number = 1; number <= count; ++number) numbers[static_cast<std::size_t>(number - 1)] = number;
  return numbers;
}

}  // namespace

std::size_t TIdListingOptions::WindowFor(int count) {
  const std::size_t grown = static_cast<std::size_t>(std::max(count, 0)) * kWindowBytesPerMessage;
  return std::clamp(grown, kMinWindowBytes, kMaxWindowBytes);
}

std::string RefusalText(const TIdPOP3& pop3) {
  const std::string text = Trim(pop3.LastReply().Text().Text());
  return text.empty() ? std::string("-ERR") : text;
}

TIdListedSizes ReadListAnswer(TIdPOP3& pop3, int count) {
  TIdListedSizes sizes;
  if (pop3.ExpectReply(TIdReplyCodes{}) != TIdPOP3::kReplyOK) {
    sizes.Refusal = RefusalText(pop3);
    return sizes;
  }
  for (std::string line = pop3.ReadLine(); line != "."; line = pop3.ReadLine()) {
    int number = 0;
    TIdListedSize entry;
    if (!ParseListLine(line, number, entry) || number > count) continue;
    sizes.Highest = std::max(sizes.Highest, number);
    sizes.ByNumber[number] = std::move(entry);
  }
  return sizes;
}

void ListMailbox(TIdPOP3& pop3, TIdMessage& message, int count, const TIdListingOptions& options,
                 const TIdListingRow& onRow) {
  if (count <= 0) return;
  const std::size_t window = !pop3.HasCapability("PIPELINING") ? 0
                             : options.WindowBytes              ? *options.WindowBytes
                                                                : TIdListingOptions::WindowFor(count);
  const std::vector<int> numbers = options.Numbers ? *options.Numbers : AllNumbers(count);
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
    for (const int number : numbers) {
      sender.TopUp();
      TIdListedMessage row = ReadRow(pop3, message, number);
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

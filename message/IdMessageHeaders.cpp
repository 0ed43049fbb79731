#include "message/IdMessageHeaders.h"

#include "headers/IdCoderHeader.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdInternetDate.h"

std::string ExtractCharSet(std::string_view contentType) {
  std::string rest = Capitals(contentType);
  TakeUntil(rest, "CHARSET=");  // leaves rest empty when there is no parameter
  if (!rest.empty() && rest[0] == '"') {
    rest.erase(0, 1);
    return TakeUntil(rest, "\"");
  }
  return TakeUntil(rest, ";");
}

TIdMessagePriority PriorityFromHeader(std::string_view value) {
  const std::string small = Smalls(value);
  if (TextPos("urgent", small) > 0) return mpHigh;
  if (TextPos("non-priority", small) > 0) return mpLow;
  std::string token = Trim(value);
  token = Trim(TakeUntil(token, " "));
  return static_cast<TIdMessagePriority>(static_cast<std::uint8_t>(IntOrDefault(token, 3) - 1));
}

namespace {

// Runs one address step. The address parser raises "@ Outside address" for
// an address with an "@" after its closing ">"; the field then keeps what was
// parsed of it, and the message's other headers are still applied, so one
// malformed sender cannot make a whole mailbox unlistable.
template <class Step>
void ApplyAddress(Step step) {
  try {
    step();
  } catch (const EIdEmailParseError&) {
    // Keep the partial field; the next header comes next.
  }
}

}  // namespace

void TIdMessage::ApplyHeaders() {
  ContentType = RawHeaders.HeaderValue("Content-Type");
  CharSet = ExtractCharSet(ContentType);
  ContentTransferEncoding = RawHeaders.HeaderValue("Content-Transfer-Encoding");
  ContentDisposition = RawHeaders.HeaderValue("Content-Disposition");
  Subject = DecodeEncodedWords(RawHeaders.HeaderValue("Subject"));
  ApplyAddress([&] { SplitMailboxes(DecodeEncodedWords(RawHeaders.HeaderValue("From")), From, AdditionalFrom); });
  MessageId = RawHeaders.HeaderValue("Message-Id");
  SplitCommaList(NewsGroups, RawHeaders.HeaderValue("Newsgroups"));
  ApplyAddress([&] { Recipients.ParseAddresses(DecodeEncodedWords(RawHeaders.HeaderValue("To"))); });
  ApplyAddress([&] { CCList.ParseAddresses(DecodeEncodedWords(RawHeaders.HeaderValue("Cc"))); });
  Organization = RawHeaders.HeaderValue("Organization");
  ApplyAddress([&] { ReceiptRecipient.SetText(RawHeaders.HeaderValue("Disposition-Notification-To")); });
  if (ReceiptRecipient.Text().empty()) {
    ApplyAddress([&] { ReceiptRecipient.SetText(RawHeaders.HeaderValue("Return-Receipt-To")); });
  }
  References = RawHeaders.HeaderValue("References");
  ApplyAddress([&] { ReplyTo.ParseAddresses(RawHeaders.HeaderValue("Reply-To")); });
  Date = ParseInternetDate(RawHeaders.HeaderValue("Date"));
  ApplyAddress([&] { Sender.SetText(RawHeaders.HeaderValue("Sender")); });
  std::string priority = RawHeaders.HeaderValue("Priority");
  if (priority.empty()) priority = RawHeaders.HeaderValue("X-Priority");
  Priority = PriorityFromHeader(priority);
  MIMEBoundary.PushBoundary(TIdMIMEBoundary::ExtractBoundary(ContentType));
}

void TIdMessage::ApplyListedHeaders() {
  ContentType = RawHeaders.HeaderValue("Content-Type");
  CharSet = ExtractCharSet(ContentType);
  Subject = DecodeEncodedWords(RawHeaders.HeaderValue("Subject"));
  Date = ParseInternetDate(RawHeaders.HeaderValue("Date"));
}

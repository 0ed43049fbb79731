// Header processing on arbitrary raw header lines. Nothing but the time-zone
// error may leave ApplyHeaders (a rejected address must not), and a second
// run on the same lines must give the same fields.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "headers/IdException.h"
#include "message/IdMessage.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  TIdMessage message;
  message.RawHeaders.SetText(raw);
  try {
    message.ApplyHeaders();
    Check(message.MIMEBoundary.Count() <= 1);
    const std::string subject = message.Subject, from = message.From.Text(), charSet = message.CharSet;
    const int recipients = message.Recipients.Count();
    const auto priority = message.Priority;
    message.ApplyHeaders();
    Check(message.Subject == subject && message.From.Text() == from && message.CharSet == charSet);
    Check(message.Recipients.Count() == recipients && message.Priority == priority);
    Check(message.MIMEBoundary.Count() <= 1);
  } catch (const EIdFailedToRetreiveTimeZoneInfo&) {
  }
  return 0;
}

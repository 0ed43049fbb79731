// Listing a mailbox against a server that says anything: the input is the
// whole of the server's side (greeting, CAPA, login, the LIST answer, the
// TOP answers), received in pieces of sizes chosen by the first bytes. The
// listing may fail only with the library's exceptions, and each row's
// header is shown as the front ends show it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/common/MessageDisplay.h"
#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "platform/IdIOHandlerStream.h"
#include "pop3/IdPOP3.h"
#include "pop3/IdPOP3Listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  auto handler = std::make_unique<TIdIOHandlerStream>(std::string(reinterpret_cast<const char*>(data) + 3, size - 3));
  handler->RecvSizes = {data[0] % 31 + 1, data[1] % 251 + 1};
  TIdPOP3 pop3;
  pop3.Username = "user";
  pop3.Password = "secret";
  pop3.SetIOHandler(std::move(handler));
  TIdListingOptions options;
  options.Sizes = (data[2] & 1) != 0;
  if ((data[2] & 2) != 0) options.WindowBytes = 16;  // else the window grows with the count
  const int count = data[2] >> 2;
  TIdMessage message;
  try {
    pop3.OpenSession();
    ListMailbox(pop3, message, count, options, [](const TIdListedMessage& row) {
      (void)SubjectText(row.Header);
      (void)SendersText(row.Header);
    });
  } catch (const Exception&) {
    // The session's documented failures.
  }
  return 0;
}

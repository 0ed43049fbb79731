// POP3 session: the input is everything the server says, received in pieces
// of sizes chosen by the first bytes. The client logs in, counts, sizes a
// message and captures a multi-line reply within that size's answer budget,
// as a message is read. Any failure must be one of the
// library's exceptions. Reply lines are held to the line limit; the lines of
// a multi-line reply are content, read whole at any length.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "headers/IdException.h"
#include "platform/IdIOHandlerStream.h"
#include "pop3/IdPOP3.h"

namespace {
constexpr int kLineLimit = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  auto handler = std::make_unique<TIdIOHandlerStream>(std::string(reinterpret_cast<const char*>(data) + 3, size - 3));
  handler->RecvSizes = {data[0] % 17 + 1, data[1] % 200 + 1};
  TIdPOP3 pop3;
  pop3.MaxLineLength = kLineLimit;
  pop3.MaxLineAction = (data[2] & 1) ? maSplit : maException;
  pop3.APOP = (data[2] & 2) != 0;
  pop3.Username = "user";
  pop3.Password = "secret";
  pop3.SetIOHandler(std::move(handler));
  try {
    pop3.OpenSession();
    pop3.CountMessages();
    const int listed = pop3.MessageSize(1);
    TStrings lines;
    {
      const TIdMessageAnswer answer(pop3, listed);
      pop3.CaptureLines(&lines);
    }
    pop3.CloseSession();
  } catch (const EIdException&) {
  } catch (const EConvertError&) {
  }
  return 0;
}

// Whole-message reception from arbitrary bytes (ReceivedMessage.h). Small
// parts stay in memory; the files of larger ones are removed after every
// input.
#include <cstddef>
#include <cstdint>

#include "fuzz/ReceivedMessage.h"
#include "platform/IdTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    TIdMessage message;
    ReceiveMessage(data, size, message);
  }
  RemoveTempFiles();
  return 0;
}

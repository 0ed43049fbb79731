// Whole-message reception from arbitrary bytes: the fuzzer's input is served
// as the body of a RETR reply ("+OK", the bytes, "."), through the in-memory
// socket handler, and FetchMessage reads it into a message. Small parts stay
// in memory; the files of larger ones go to a scratch TMPDIR and are removed
// after every input through the temporary-file registry (no folder scan).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "platform/IdIOHandlerStream.h"
#include "platform/IdTempFile.h"
#include "pop3/IdPOP3.h"

namespace {

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "mailreader-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) abort();
    ::setenv("TMPDIR", pattern.c_str(), 1);
    return pattern;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScratchFolder();
  std::string reply = "+OK\r\n";
  reply.append(reinterpret_cast<const char*>(data), size);
  reply += "\r\n.\r\n";
  {
    TIdPOP3 pop3;
    pop3.SetIOHandler(std::make_unique<TIdIOHandlerStream>(std::move(reply)));
    pop3.TIdTCPClient::OpenConnection();
    TIdMessage message;
    try {
      pop3.FetchMessage(1, message);
    } catch (const Exception&) {
      // Documented failures (line too long, closed connection, decoder errors).
    }
  }
  RemoveTempFiles();
  return 0;
}

#pragma once
// What the reception targets share: the fuzzer's input served as the body of
// a RETR reply ("+OK", the bytes, ".") through the in-memory socket handler
// and read by FetchMessage, with the files of larger parts in a scratch
// TMPDIR (removed after every input through the temporary-file registry).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "platform/IdIOHandlerStream.h"
#include "pop3/IdPOP3.h"

// Points TMPDIR at a fresh folder, once.
inline void UseScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "mailreader-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) abort();
    ::setenv("TMPDIR", pattern.c_str(), 1);
    return pattern;
  }();
}

// Reads data as message number 1 into message. The documented failures (a
// line too long, a closed connection, decoder errors) end the reading; what
// was read stays in message.
inline void ReceiveMessage(const std::uint8_t* data, std::size_t size, TIdMessage& message) {
  UseScratchFolder();
  std::string reply = "+OK\r\n";
  reply.append(reinterpret_cast<const char*>(data), size);
  reply += "\r\n.\r\n";
  TIdPOP3 pop3;
  pop3.SetIOHandler(std::make_unique<TIdIOHandlerStream>(std::move(reply)));
  pop3.TIdTCPClient::OpenConnection();
  try {
    pop3.FetchMessage(1, message);
  } catch (const Exception&) {
  }
}

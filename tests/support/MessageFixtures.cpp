/*
 * Support for message-reception tests: a temporary folder that TMPDIR points at while it lives,
 * POP3 line ending and dot-stuffing of a message text, reception of that text over an in-memory
 * handler into a TIdMessage, and reading attachment bytes back from memory or from a file.
 * ReceiveMessage relies on Pop3Lines producing the terminated reply that the reader consumes.
 */
#include "support/MessageFixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "message/IdMessage.h"
#include "message/IdMessageClient.h"
#include "message/IdMessageParts.h"
#include "support/MemoryHandler.h"

ScopedTempDir::ScopedTempDir() {
  if (const char* old = std::getenv("TMPDIR")) {
    hadTmpDir_ = true;
    oldTmpDir_ = old;
  }
  // mkdtemp replaces the XXXXXX inside pattern's own buffer, so afterwards pattern names the
  // folder it created.
  std::string pattern = (std::filesystem::temp_directory_path() / "mailreader-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary folder";
  path_ = pattern + "/";
  ::setenv("TMPDIR", pattern.c_str(), 1);
}

ScopedTempDir::~ScopedTempDir() {
  if (hadTmpDir_) {
    ::setenv("TMPDIR", oldTmpDir_.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  // The error_code overload keeps remove_all from throwing inside a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

int ScopedTempDir::FileCount() const {
  int count = 0;
  // Only regular files directly inside the folder count; subfolders and their contents do not.
  for (const auto& entry : std::filesystem::directory_iterator(path_)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

void ReceiveMessage(std::string_view text, TIdMessage& message) {
  TIdMessageClient client;
  OpenOverMemory(client, Pop3Lines(text));
  message.ClearMessage();
  // The body is read only when header reading returns an empty string, with "." passed as the end
  // line, the same line that Pop3Lines appends.
  if (client.ReadMessageHeader(message, "").empty()) client.ReadMessageBody(message, ".");
}

std::string Pop3Lines(std::string_view message) {
  std::string out;
  // Leaves room for about one added byte per 32 input bytes (CRs, stuffed dots) and for the final
  // ".\r\n".
  out.reserve(message.size() + message.size() / 32 + 8);
  while (!message.empty()) {
    std::size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    // When no LF remains, the rest is a last line and still gets its CR LF.
    message.remove_prefix(end == std::string_view::npos ? message.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Dot-stuffing, so that no message line can end the reply early: "a\n.b" becomes
    // "a\r\n..b\r\n.\r\n".
    if (!line.empty() && line[0] == '.') out += '.';
    out.append(line).append("\r\n");
  }
  return out + ".\r\n";
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// RFC 4648 Base64 of bytes, on one line.
std::string Base64Of(std::string_view bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Packs up to three bytes into 24 bits; for "Ma" the group is 0x4D6100, which gives the
    // indices 19, 22 and 4, followed by one '='.
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
  }
  return out;
}

std::string AttachmentBytes(const TIdAttachment& attachment) {
  // InFile chooses the source: attachments saved to disk are read back from SavedFilePath, the
  // rest come from Content.
  return attachment.InFile() ? ReadFileBytes(attachment.SavedFilePath) : attachment.Content;
}

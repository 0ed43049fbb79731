#pragma once
// Helpers for message-reception tests: a private temporary folder per test,
// messages turned into POP3 replies, and files read back.
#include <string>
#include <string_view>

// Creates a fresh folder under the system's temporary folder and points
// TMPDIR at it while it lives (attachments decoded meanwhile land there);
// restores TMPDIR and removes the folder with everything in it afterwards.
class ScopedTempDir {
public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // The folder, ending with "/".
  const std::string& Path() const { return path_; }
  // How many files the folder holds.
  int FileCount() const;

private:
  std::string path_;
  std::string oldTmpDir_;
  bool hadTmpDir_ = false;
};

// A message as a POP3 server sends it after "+OK": every line end made CR LF
// (LF alone or CR LF in the input), every line that starts with "." given one
// more, and the line "." at the end. A final line without line end is
// completed.
std::string Pop3Lines(std::string_view message);

// The bytes of a file (empty when it cannot be read).
std::string ReadFileBytes(const std::string& path);

// RFC 4648 Base64 of bytes, on one line.
std::string Base64Of(std::string_view bytes);

class TIdMessage;
// message cleared, then filled as reception reads text (Pop3Lines) after "+OK".
void ReceiveMessage(std::string_view text, TIdMessage& message);

class TIdAttachment;
// The decoded bytes of an attachment, held in memory or in its file.
std::string AttachmentBytes(const TIdAttachment& attachment);

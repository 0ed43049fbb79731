#pragma once
// Taking attachments out of a message: the decoded content already lies in a
// temporary file; saving moves (or copies) it into a folder the user chose,
// under the name the message suggests, made safe.
#include <cstdint>
#include <string>
#include <string_view>

// The suggested name (UTF-8) as a plain file name: path separators ("/",
// "\"), control characters and every ".." are removed, surrounding blanks
// trimmed and the name cut to kMaxNameBytes at a character boundary; a name
// left empty or "." becomes "attachment". The result never leaves its folder.
std::string SafeFileName(std::string_view suggested);

struct TSavedFile {
  std::string Name;  // the file name chosen, inside the folder
  std::string Path;  // folder + "/" + name
  std::int64_t Size = 0;
};

// Moves the file at tempPath into folder under name, or name " (2)", " (3)",
// ... before its extension when taken: an existing file is never replaced.
// A rename (RENAME_NOREPLACE, else link and unlink) is used on one file system,
// a copy into a file created with O_EXCL otherwise; after a copy the temporary
// file is removed. The folder is created when missing.
// Raises EIdException "Cannot save "%s" in "%s": %s" with the system's reason;
// the temporary file then stays.
TSavedFile SaveAttachment(const std::string& tempPath, const std::string& folder, const std::string& name);

inline constexpr std::size_t kMaxNameBytes = 200;
// Names tried before giving up: name, name (2), ..., name (kMaxNameTries).
inline constexpr int kMaxNameTries = 1000;

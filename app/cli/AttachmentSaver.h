#pragma once
// Taking attachments out of a message: the decoded content already lies in a
// temporary file; saving moves (or copies) it into a folder the user chose,
// under the name the message suggests, made safe (app/common/SavedFileName.h).
#include <cstdint>
#include <string>
#include <string_view>

struct TSavedFile {
  std::string Name;  // the file name chosen, inside the folder
  std::string Path;  // folder + "/" + name
  std::int64_t Size = 0;
};

// Moves the file at tempPath into folder under name, or name " (2)", " (3)",
// ... before its extension when taken, up to kMaxNumberedNames; past that a
// unique suffix of random hexadecimal digits (" (5f3a09c1d2e4b7a8)"), so
// many attachments of one name never stop a save. An existing file is never
// replaced.
// A rename (RENAME_NOREPLACE, else link and unlink) is used on one file system,
// a copy into a file created with O_EXCL otherwise; after a copy the temporary
// file is removed. The folder is created when missing.
// Raises EIdException "Cannot save "%s" in "%s": %s" with the system's reason;
// the temporary file then stays.
TSavedFile SaveAttachment(const std::string& tempPath, const std::string& folder, const std::string& name);

// Numbered names tried: name, name (2), ..., name (kMaxNumberedNames).
inline constexpr int kMaxNumberedNames = 1000;

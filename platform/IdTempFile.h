#pragma once
// The folder for temporary files and uniquely named new files in it, where
// reception puts decoded attachments. Nothing here deletes a file.
#include <string>

// $TMPDIR when it is set and not empty, else "/tmp"; always ending with "/".
// Read at each call, so a process (or a test) can point it elsewhere.
std::string TempFolder();

// Creates a new, empty file in folder (TempFolder() when empty) and returns
// its path: the folder, "Mai", a hexadecimal number and ".TMP". The file is
// created exclusively (never an existing file or a link followed) with mode
// 0600; a name already in use is passed over for the next number. Raises
// EFCreateError "Cannot create file "<path>". <system reason>" when the file
// cannot be made.
std::string NewTempFileName(const std::string& folder = std::string());

// The prefix of the names, of which the first three characters are used.
inline constexpr const char* kTempFilePrefix = "Mail";

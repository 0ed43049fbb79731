#pragma once
// The one rule for the name a saved attachment gets, for the command line and
// the window alike. The name a message suggests comes from a stranger, so it
// is made a plain, visible file name that stays in the folder it is saved in:
//   - path separators ("/", "\") and every ".." go;
//   - steering characters go (app/common/SteeringCharacters.h: controls,
//     bidi controls and marks, line and paragraph separators), and so do
//     bytes that are not UTF-8;
//   - surrounding blanks and leading dots go, so no hidden file is made
//     (".bash_profile" is saved as "bash_profile");
//   - a name longer than kMaxNameBytes is cut at a character boundary,
//     keeping its extension (up to kMaxExtensionBytes of it);
//   - a name left empty becomes "attachment".
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxNameBytes = 200;
// An extension longer than this is no extension: the cut may take it.
inline constexpr std::size_t kMaxExtensionBytes = 16;

// The suggested name (UTF-8) as a safe file name (above).
std::string SafeFileName(std::string_view suggested);

// A saved file gets the mode a new file of the user's gets: this, less the
// process's umask. Temporary files keep their private 0600 until then.
inline constexpr mode_t kSavedFileMode = 0644;
// Gives the file at path kSavedFileMode less the umask (a failure is ignored:
// the file is saved, only its mode stays).
void GiveSavedFileMode(const std::string& path);

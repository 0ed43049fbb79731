#pragma once
// The folder for temporary files and uniquely named new files in it, where
// reception puts decoded attachments.
//
// Every file NewTempFileName makes belongs to this process until it is
// removed (RemoveTempFile, RemoveTempFiles, RemoveTempFilesSince) or kept
// (KeepTempFile). A front end removes the files of a command when the
// command ends, and those of a message when the next message replaces it:
//
//   const TIdTempFileMark mark = TempFilesMark();
//   pop3.FetchMessage(n, message);          // attachments land in new files
//   ...
//   RemoveTempFilesSince(mark);             // this fetch's files, partial ones too
//
// On SIGINT, SIGTERM, SIGHUP or SIGQUIT a handler can call
// RemoveTempFilesFromSignalHandler, which only unlinks (async-signal-safe).
// The registry is shared by all threads; its changes are made with those
// signals blocked on the changing thread, so a handler never sees a
// half-changed list; a file taken off the list is freed only once no handler
// on another thread walks it, and a file is created and registered in one
// step (CreateTempFile), so a handler on another thread finds it on the list
// or finds no file.
#include <cstdint>
#include <string>
#include <vector>

// $TMPDIR when it is set and not empty, else "/tmp"; always ending with "/".
// Read at each call, so a process (or a test) can point it elsewhere.
std::string TempFolder();

// Creates a new, empty file in folder (TempFolder() when empty) and returns
// its path: the folder, "Mai", a hexadecimal number and ".TMP". The file is
// created exclusively (never an existing file or a link followed) with mode
// 0600; a name already in use is passed over for the next number. Raises
// EFCreateError "Cannot create file "<path>". <system reason>" when the file
// cannot be made. The file is registered as this process's (above).
std::string NewTempFileName(const std::string& folder = std::string());

// The prefix of the names, of which the first three characters are used.
inline constexpr const char* kTempFilePrefix = "Mail";

// A point in the order of creation: the files made after it.
using TIdTempFileMark = std::uint64_t;

// Creates path exclusively (O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC added
// to flags) with mode and registers it in the same step. Returns the open
// descriptor, or -1 with errno (EEXIST: the name is taken; EINTR: an ending
// signal has come and nothing new is made).
int CreateTempFile(const std::string& path, int flags, unsigned mode);
// Registers a file the caller made (a file being written that must not
// outlive a failure, such as a saved copy not yet complete).
void AdoptTempFile(const std::string& path);
// Removes the file and forgets it; a file already gone is no failure.
void RemoveTempFile(const std::string& path);
// Forgets the file without removing it: it outlives the process.
void KeepTempFile(const std::string& path);
// The registered files, oldest first.
std::vector<std::string> TempFiles();
// Removes and forgets every registered file.
void RemoveTempFiles();
// The mark of now; RemoveTempFilesSince(mark) removes what is made after it.
TIdTempFileMark TempFilesMark();
void RemoveTempFilesSince(TIdTempFileMark mark);
// Unlinks every registered file and nothing else: no allocation, no lock,
// async-signal-safe. Meant for a handler that ends the process.
void RemoveTempFilesFromSignalHandler();

#pragma once
// A Maildir folder (tmp/, new/, cur/): the layout mutt, neomutt and notmuch
// read. A message is written under a unique name into tmp/ and renamed into
// cur/ only once every byte is on disk, so a download that is cut short never
// leaves a file in cur/ or new/ that looks whole; the rename is atomic, so a
// second reader sees the message entirely or not at all.
//
//   TIdMaildir maildir(dir);             // creates dir, tmp/, new/, cur/ (0700)
//   TIdMaildirFile file(maildir);        // tmp/<unique>, 0600
//   file.Write(bytes); ...
//   std::string name = file.Commit();    // cur/<unique>:2,
//   std::string path = maildir.Find(name);
//
// Names come only from this class (time, process, a counter, the host); no
// text from a server ever becomes part of a path.
#include <cstdio>
#include <string>
#include <string_view>

// Makes the folder and every missing folder above it (0700); raises
// EFCreateError "Cannot create file "<path>". <reason>" when it cannot.
void MakePrivateFolders(const std::string& path);

class TIdMaildir {
public:
  // Creates the folder (and those above it) and its three subfolders where
  // missing (0700). Raises
  // EIdException "Cannot create file "<dir>". <reason>" when it cannot.
  explicit TIdMaildir(std::string dir);

  const std::string& Dir() const { return dir_; }
  // The path of a message stored under name: cur/name when it is there, else
  // the file in cur/ or new/ with the same unique part (another reader may
  // have changed its flags); empty when there is none or when name is not a
  // plain file name this class could have made.
  std::string Find(std::string_view name) const;
  // A name this class could have made: not empty, no "/", not starting with ".".
  static bool IsPlainName(std::string_view name);
  // A fresh unique name (without the ":2," info).
  static std::string UniqueName();

private:
  std::string dir_;
};

class TIdMaildirFile {
public:
  // Opens tmp/<unique> for writing (0600, never an existing file).
  explicit TIdMaildirFile(const TIdMaildir& maildir);
  // Removes the file from tmp/ unless committed.
  ~TIdMaildirFile();
  TIdMaildirFile(const TIdMaildirFile&) = delete;
  TIdMaildirFile& operator=(const TIdMaildirFile&) = delete;

  // Raises EIdException "Cannot create file ..." when the disk refuses.
  void Write(std::string_view bytes);
  // Flushes and renames into cur/; returns the name in cur/.
  std::string Commit();

private:
  [[noreturn]] void Fail() const;

  const TIdMaildir& maildir_;
  std::string unique_;
  std::string tmpPath_;
  std::FILE* file_ = nullptr;
};

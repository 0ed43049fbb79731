#pragma once
// Files and folders for the command-line tests.
#include <string>

// A fresh folder (under $TMPDIR or /tmp, or under parent), removed with
// everything in it when the object goes.
class TTempDir {
public:
  explicit TTempDir(const std::string& parent = std::string());
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// Writes content to a new, uniquely named file in folder (created when
// missing) and returns its path.
std::string WriteTempFile(const std::string& folder, const std::string& content);
// The whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

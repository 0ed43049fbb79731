#pragma once
// A scratch TMPDIR for the attachment files a benchmark's fetches write:
// created empty, emptied on request, removed with the previous TMPDIR put
// back afterwards (a benchmark function runs more than once).
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class ScratchFolder {
public:
  ScratchFolder() {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "mailreader-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    ::setenv("TMPDIR", path_.c_str(), 1);
  }
  ~ScratchFolder() {
    if (old_.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", old_.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  void Empty() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) std::filesystem::remove(entry, ignored);
  }

private:
  std::string path_;
  std::string old_;
};

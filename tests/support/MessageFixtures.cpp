#include "support/MessageFixtures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

ScopedTempDir::ScopedTempDir() {
  if (const char* old = std::getenv("TMPDIR")) {
    hadTmpDir_ = true;
    oldTmpDir_ = old;
  }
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
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

int ScopedTempDir::FileCount() const {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

std::string Pop3Lines(std::string_view message) {
  std::string out;
  out.reserve(message.size() + message.size() / 32 + 8);
  while (!message.empty()) {
    std::size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    message.remove_prefix(end == std::string_view::npos ? message.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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

/*
 * Makes scratch folders and files for the command-line tests. TTempDir turns a name template into
 * a new folder with mkdtemp and removes the whole tree when it is destroyed. WriteTempFile
 * reserves a unique name with mkstemp, then writes content through a stream.
 */
#include "cli/CliTestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// TMPDIR counts only when it is set and non-empty.
std::string DefaultParent() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

TTempDir::TTempDir(const std::string& parent) {
  std::string pattern = (parent.empty() ? DefaultParent() : parent) + "/mailreader-cli-test.XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
  // template.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = buffer.data();
}

TTempDir::~TTempDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string WriteTempFile(const std::string& folder, const std::string& content) {
  std::filesystem::create_directories(folder);
  std::string pattern = folder + "/file.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed in " + folder);
  // Only the name is kept; the file is reopened by path to write it.
  close(fd);
  std::ofstream(buffer.data(), std::ios::binary) << content;
  return buffer.data();
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, because a failed stream's iterator already
  // equals the end iterator.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

#include "message/IdTextSpill.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdLineEnd.h"
#include "headers/IdResourceStrings.h"
#include "platform/IdTempFile.h"

namespace {

std::int64_t CountLineEnds(const char* bytes, std::int64_t count) {
  const char* end = bytes + count;
  return std::count(bytes, end, '\n') + std::count(bytes, end, '\r');
}

}  // namespace

std::int64_t TIdTextSpill::Write(const void* buffer, std::int64_t count) {
  if (count <= 0 || buffer == nullptr) return 0;
  const auto* bytes = static_cast<const char*>(buffer);
  size_ += count;
  if (!file_) {
    memory_.append(bytes, static_cast<std::size_t>(count));
    lineEnds_ += CountLineEnds(bytes, count);
    if (static_cast<std::int64_t>(memory_.size()) > memoryBytes_ || lineEnds_ > memoryLines_) MoveToFile();
    return count;
  }
  return file_->Write(bytes, count);
}

std::int64_t TIdTextSpill::Seek(std::int64_t offset, TSeekOrigin origin) {
  // Written at its end only: the position is the size.
  if ((origin == TSeekOrigin::soBeginning && offset == size_) || offset == 0) return size_;
  return -1;
}

void TIdTextSpill::MoveToFile() {
  if (file_) return;
  file_ = std::make_unique<TFileStream>(NewTempFileName(), TFileStream::Mode::Create);
  file_->WriteText(memory_);
  std::string().swap(memory_);
}

std::string TIdTextSpill::CloseFile() {
  if (!file_) return std::string();
  file_->Flush();
  std::string path = file_->FileName();
  file_.reset();
  return path;
}

// --- reading a text file back -------------------------------------------------

namespace {

class TFileCloser {
public:
  explicit TFileCloser(std::FILE* file) : file_(file) {}
  ~TFileCloser() { std::fclose(file_); }
  TFileCloser(const TFileCloser&) = delete;
  TFileCloser& operator=(const TFileCloser&) = delete;

private:
  std::FILE* file_;
};

// Appends bytes to lines with every line end (FindLineEnd) made one LF, a
// run at a time; a lone CR stays. heldCR carries a CR that ended the previous
// bytes and may start a CR LF with these.
void AppendWithLineFeeds(std::string_view bytes, std::string& lines, bool& heldCR) {
  if (heldCR) {
    heldCR = false;
    if (bytes[0] != '\n') lines += '\r';
  }
  while (!bytes.empty()) {
    const TIdLineEnd end = FindLineEnd(bytes);
    lines.append(bytes.data(), end.Content);
    if (end.Length == 0) {
      heldCR = end.Content < bytes.size();
      return;
    }
    lines += '\n';
    bytes.remove_prefix(end.Content + end.Length);
  }
}

}  // namespace

void ReadTextFileLines(const std::string& path, const std::function<void(std::string_view run)>& visit) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw EIdException(Format(RSIdText::CannotReadFile, path.c_str(), std::strerror(errno)));
  TFileCloser closer(file);
  std::string block(kTextFileBlock, '\0');
  std::string lines;         // normalised text not yet visited
  bool heldCR = false;       // the last byte was a CR: an LF now belongs to it
  for (;;) {
    const std::size_t count = std::fread(block.data(), 1, block.size(), file);
    if (count == 0) break;
    AppendWithLineFeeds(std::string_view(block.data(), count), lines, heldCR);
    // Whole lines go now; the start of an unfinished one waits for the next
    // block, unless it is a block long already.
    const std::size_t lastEnd = lines.rfind('\n');
    const std::size_t whole = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    if (whole == 0 && lines.size() < kTextFileBlock) continue;
    const std::size_t take = whole > 0 ? whole : lines.size();
    visit(std::string_view(lines).substr(0, take));
    lines.erase(0, take);
  }
  if (std::ferror(file)) throw EIdException(Format(RSIdText::CannotReadFile, path.c_str(), std::strerror(errno)));
  if (heldCR) lines += '\r';  // the file's last byte: no LF follows
  if (!lines.empty()) {
    lines += '\n';
    visit(lines);
  }
}

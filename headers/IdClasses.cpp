/*
 * Implements a list of text lines and three byte streams. TStrings keeps its lines in one vector,
 * range-checks indexed access through CheckIndex, and converts to and from a single text with CR
 * LF line ends. TStream::Size is built only from Seek, so each subclass supplies Read, Write and
 * Seek. TMemoryStream holds its bytes in a string with its own position. TFileStream wraps a POSIX
 * descriptor and gathers writes in pending_, which Read and Seek flush first so the descriptor's
 * offset matches the bytes already written.
 */
#include "headers/IdClasses.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

// --- TStrings ---------------------------------------------------------------

void TStrings::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit) throw EListError(Format(RSIdText::ListIndexError, index));
}

const std::string& TStrings::operator[](int index) const {
  CheckIndex(index, Count());
  return lines_[static_cast<std::size_t>(index)];
}

std::string& TStrings::operator[](int index) {
  CheckIndex(index, Count());
  return lines_[static_cast<std::size_t>(index)];
}

void TStrings::Put(int index, std::string line) { (*this)[index] = std::move(line); }

int TStrings::Add(std::string line) {
  lines_.push_back(std::move(line));
  return Count() - 1;
}

void TStrings::Insert(int index, std::string line) {
  // The limit is one past Count() so that index == Count() appends at the end; every other caller
  // passes Count().
  CheckIndex(index, Count() + 1);
  lines_.insert(lines_.begin() + index, std::move(line));
}

void TStrings::Delete(int index) {
  CheckIndex(index, Count());
  lines_.erase(lines_.begin() + index);
}

std::string TStrings::Text() const {
  std::string text;
  std::size_t size = 0;
  // Each line costs its length plus two bytes for CR LF, so the text is allocated once.
  for (const auto& line : lines_) size += line.size() + 2;
  text.reserve(size);
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(std::string_view text) {
  const std::size_t zero = text.find('\0');
  SetLines(zero == std::string_view::npos ? text : text.substr(0, zero));
}

void TStrings::SetLines(std::string_view text) {
  lines_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines_.emplace_back(text.substr(start));
      break;
    }
    lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // A CR directly followed by LF counts as one line end: "a\r\nb\rc\n" gives a, b and c, and the
    // final LF leaves start at the end, so no empty line follows.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

// --- TStream ----------------------------------------------------------------

std::int64_t TStream::Size() {
  // Size moves the position, so the current one is saved first and restored afterwards.
  const std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

// --- TMemoryStream ----------------------------------------------------------

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t available = DataSize() - position_;
  // position_ can lie past the end after a Seek, which makes available negative and reads nothing.
  if (count <= 0 || available <= 0) return 0;
  const std::int64_t n = count < available ? count : available;
  std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const auto end = static_cast<std::size_t>(position_ + count);
  // Appending at the end is the common case; a position past the end instead grows the data with
  // zero bytes up to the new end before copying.
  if (position_ == DataSize()) {
    data_.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
  } else {
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
  }
  position_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ += offset; break;
    case TSeekOrigin::soEnd: position_ = DataSize() + offset; break;
  }
  // The position is clamped at 0 but not at the data size; the gap is filled only when Write
  // reaches it.
  if (position_ < 0) position_ = 0;
  return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  data_.resize(static_cast<std::size_t>(size < 0 ? 0 : size));
  if (position_ > DataSize()) position_ = DataSize();
}

// --- TFileStream ------------------------------------------------------------

TFileStream::TFileStream(const std::string& path, Mode mode) : path_(path) {
  int flags = O_CLOEXEC;
  switch (mode) {
    // O_NOFOLLOW makes open fail when the last path component is a symbolic link; the 0600 mode
    // applies only when the file is created.
    case Mode::Create: flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW; break;
    case Mode::OpenRead: flags |= O_RDONLY; break;
    case Mode::OpenReadWrite: flags |= O_RDWR; break;
  }
  fd_ = ::open(path.c_str(), flags, 0600);
  if (fd_ < 0) throw EFCreateError(Format(RSIdText::FCreateError, path.c_str(), std::strerror(errno)));
}

TFileStream::~TFileStream() {
  try {
    Flush();
  } catch (...) {
    // A destructor never throws; a failed final write is lost with the stream.
  }
  if (fd_ >= 0) ::close(fd_);
}

void TFileStream::WriteAll(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EIdException(Format("Cannot write file \"%s\". %s", path_.c_str(), std::strerror(errno)));
    }
    done += static_cast<std::size_t>(n);
  }
}

void TFileStream::Flush() {
  if (pending_.empty()) return;
  std::string bytes;
  bytes.swap(pending_);  // nothing stays pending when the write fails
  WriteAll(bytes.data(), bytes.size());
  // On success the emptied buffer is swapped back, so pending_ keeps its reserved capacity for
  // later writes.
  pending_.swap(bytes);
  pending_.clear();
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  Flush();
  if (count <= 0) return 0;
  ssize_t n;
  do {
    n = ::read(fd_, buffer, static_cast<std::size_t>(count));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : n;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const auto n = static_cast<std::size_t>(count);
  // With the 256 KiB buffer, 200 KiB pending plus a 100 KiB write overflows: the 200 KiB are
  // written and the 100 KiB buffered. A 300 KiB write goes straight to the file after the flush,
  // and a write that fills the buffer exactly stays pending.
  if (pending_.size() + n > kWriteBufferSize) {
    Flush();
    if (n >= kWriteBufferSize) {  // large blocks go straight through
      WriteAll(static_cast<const char*>(buffer), n);
      return count;
    }
  }
  if (pending_.capacity() < kWriteBufferSize) pending_.reserve(kWriteBufferSize);
  pending_.append(static_cast<const char*>(buffer), n);
  return count;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  Flush();
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                         : SEEK_END;
  return ::lseek(fd_, offset, whence);
}

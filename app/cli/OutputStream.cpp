/*
 * Output failures become TOutputError here: CheckOutput raises it for a failed stream, and
 * TOutputStream checks after each write. TFdStreamBuf collects bytes in one kBlockSize block
 * written with write(2). When its write fails it keeps the errno and makes the stream fail, so
 * CheckOutput reports that errno.
 */
#include "app/cli/OutputStream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "app/cli/CliErrors.h"
#include "app/cli/CliTexts.h"
#include "headers/IdGlobal.h"

TOutputError::TOutputError(int error)
    : Exception(Format(CliText::CannotWriteOutput, std::strerror(error))), error_(error) {}

void CheckOutput(std::ostream& out) {
  if (out) return;
  // Any other stream buffer, or one that kept no errno, is reported as EIO.
  const auto* fd = dynamic_cast<const TFdStreamBuf*>(out.rdbuf());
  throw TOutputError(fd != nullptr && fd->Error() != 0 ? fd->Error() : EIO);
}

std::int64_t TOutputStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  out_.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
  CheckOutput(out_);
  return count;
}

TFdStreamBuf::TFdStreamBuf(int fd) : fd_(fd), block_(kBlockSize) { setp(block_.data(), block_.data() + block_.size()); }

TFdStreamBuf::~TFdStreamBuf() { FlushBlock(); }

bool TFdStreamBuf::WriteAll(const char* data, std::size_t size) {
  if (error_ != 0) return false;
  while (size > 0) {
    const ssize_t written = write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes makes no progress, so it counts as a failure with EIO.
      error_ = written < 0 ? errno : EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool TFdStreamBuf::FlushBlock() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  // The put area is reset before writing, so the bytes of a failed write are dropped, not retried.
  setp(block_.data(), block_.data() + block_.size());
  return WriteAll(block_.data(), pending);
}

TFdStreamBuf::int_type TFdStreamBuf::overflow(int_type c) {
  if (!FlushBlock()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize TFdStreamBuf::xsputn(const char* data, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return count;
  }
  // A piece larger than the room left: empty the block, then write big pieces through.
  if (!FlushBlock()) return 0;
  // A piece of a whole block or more goes straight to the descriptor; a smaller one fits the
  // emptied block. Returning 0 tells the stream nothing went out.
  if (size >= block_.size()) return WriteAll(data, size) ? count : 0;
  std::memcpy(pptr(), data, size);
  pbump(static_cast<int>(size));
  return count;
}

int TFdStreamBuf::sync() { return FlushBlock() ? 0 : -1; }

#pragma once
// Streams that carry bytes straight to an output, so a large message passes
// through without being held in memory whole.
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <vector>

#include "headers/IdClasses.h"

// Raises TOutputError (CliErrors.h) when out has failed: with the errno its
// TFdStreamBuf kept, else EIO.
void CheckOutput(std::ostream& out);

// A write-only TStream over a std::ostream (reading and seeking are not
// possible: Read returns 0, Seek -1). A failed write raises TOutputError, so
// a download stops at the first byte that cannot go out.
class TOutputStream : public TStream {
public:
  explicit TOutputStream(std::ostream& out) : out_(out) {}
  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t, TSeekOrigin) override { return -1; }
  const char* ClassName() const override { return "TOutputStream"; }

private:
  std::ostream& out_;
};

// A stream buffer writing to a file descriptor in large blocks (write(2) of
// kBlockSize bytes at a time, retried on short writes and EINTR). A failed
// write sets the stream's badbit and Error() keeps its errno; later writes
// fail at once. Flushes on destruction.
class TFdStreamBuf : public std::streambuf {
public:
  static constexpr std::size_t kBlockSize = 1 << 20;

  explicit TFdStreamBuf(int fd);
  ~TFdStreamBuf() override;
  // errno of the first failed write; 0 while all went out.
  int Error() const { return error_; }
  TFdStreamBuf(const TFdStreamBuf&) = delete;
  TFdStreamBuf& operator=(const TFdStreamBuf&) = delete;

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

private:
  bool WriteAll(const char* data, std::size_t size);
  bool FlushBlock();

  int fd_;
  int error_ = 0;
  std::vector<char> block_;
};

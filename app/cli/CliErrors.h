#pragma once
// The command line's own failures, apart from the library's.
#include "headers/IdException.h"

// Wrong usage: exit status 2.
class TUsageError : public Exception {
  using Exception::Exception;
};

// Standard output could not be written: carries errno (EPIPE: the reader
// went away, which ends the command quietly).
class TOutputError : public Exception {
public:
  explicit TOutputError(int error);
  int Error() const noexcept { return error_; }

private:
  int error_;
};

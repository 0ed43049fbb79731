/*
 * Carries Read and Write of a 64-bit count over a connection whose byte calls take an int count,
 * by cutting each request into steps of at most INT_MAX bytes.
 */
#include "coders/IdTCPStream.h"

#include <climits>

#include "pop3/IdTCPConnection.h"

namespace {

// The connection counts bytes in int; larger requests go in int-sized steps.
template <class Step>
void InIntSteps(std::int64_t count, Step step) {
  for (std::int64_t done = 0; done < count;) {
    // A request of INT_MAX + 10 bytes goes as one step of INT_MAX, then one of 10.
    const std::int64_t n = count - done < INT_MAX ? count - done : INT_MAX;
    step(done, static_cast<int>(n));
    done += n;
  }
}

}  // namespace

std::int64_t TIdTCPStream::Read(void* buffer, std::int64_t count) {
  // A zero or negative count, or a null buffer, moves nothing.
  if (count <= 0 || buffer == nullptr) return 0;
  auto* bytes = static_cast<char*>(buffer);
  InIntSteps(count, [&](std::int64_t at, int n) { connection_.ReadBytes(bytes + at, n); });
  return count;
}

std::int64_t TIdTCPStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0 || buffer == nullptr) return 0;
  const auto* bytes = static_cast<const char*>(buffer);
  InIntSteps(count, [&](std::int64_t at, int n) { connection_.WriteBytes(bytes + at, n); });
  return count;
}

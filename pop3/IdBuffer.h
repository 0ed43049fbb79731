#pragma once
// Byte buffers of the connection: a plain memory buffer that bytes can be
// taken off the front of, and the input buffer, which consumes by advancing a
// read offset and moves its bytes only now and then.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "headers/IdClasses.h"

// A memory stream whose first bytes can be taken or discarded.
// OnBytesRemoved fires with the count after every removal.
class TIdSimpleBuffer : public TMemoryStream {
public:
  std::function<void(std::int64_t count)> OnBytesRemoved;

  // The bytes held (for the input buffer: the unread bytes).
  virtual std::string_view Bytes() const { return data_; }
  std::int64_t ByteCount() const { return static_cast<std::int64_t>(Bytes().size()); }
  // Appends bytes after the last stored byte; the position is not moved.
  void Append(std::string_view bytes) { data_.append(bytes); }

  // Returns the first count bytes and removes them.
  // Raises EIdNotEnoughDataInBuffer "Not enough data in buffer." when fewer
  // are held, before anything changes.
  std::string TakeBytes(std::int64_t count);
  // Removes the first count bytes; raises as TakeBytes.
  virtual void DiscardBytes(std::int64_t count);

protected:
  void CheckHolds(std::int64_t count) const;
  void NotifyRemoved(std::int64_t count) {
    if (OnBytesRemoved) OnBytesRemoved(count);
  }
};

// The connection's input buffer. Its size, positions and Bytes() refer to the
// unread bytes only. Discarding advances a read offset; the unread bytes are
// moved to the front only once kCompactThreshold consumed bytes have built up,
// or the storage is simply emptied when nothing unread is left, so consuming a
// large input line by line costs time in proportion to its length.
class TIdManagedBuffer : public TIdSimpleBuffer {
public:
  static constexpr std::int64_t kCompactThreshold = 32768;

  std::string_view Bytes() const override { return std::string_view(data_).substr(offset_); }
  void DiscardBytes(std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // Empties the buffer and resets the read offset.
  void Clear();
  // How many consumed bytes still sit in front of the unread ones.
  std::int64_t ReadOffset() const { return static_cast<std::int64_t>(offset_); }

private:
  std::size_t offset_ = 0;
};

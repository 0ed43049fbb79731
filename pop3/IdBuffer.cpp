/*
 * Takes bytes off the front of the two buffers. The simple buffer erases them at once, while the
 * managed one advances a read offset and erases only after kCompactThreshold consumed bytes. Both
 * check the count first and notify after removing.
 */
#include "pop3/IdBuffer.h"

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

void TIdSimpleBuffer::CheckHolds(std::int64_t count) const {
  if (count > ByteCount()) throw EIdNotEnoughDataInBuffer(RSIdText::NotEnoughDataInBuffer);
}

std::string TIdSimpleBuffer::TakeBytes(std::int64_t count) {
  CheckHolds(count);
  std::string taken(Bytes().substr(0, static_cast<std::size_t>(count > 0 ? count : 0)));
  DiscardBytes(count);
  return taken;
}

void TIdSimpleBuffer::DiscardBytes(std::int64_t count) {
  CheckHolds(count);
  if (count <= 0) return;
  data_.erase(0, static_cast<std::size_t>(count));
  // The position moves back with the bytes in front of it, floored at 0.
  position_ = position_ > count ? position_ - count : 0;
  NotifyRemoved(count);
}

void TIdManagedBuffer::DiscardBytes(std::int64_t count) {
  CheckHolds(count);
  if (count <= 0) return;
  if (count == ByteCount()) {
    Clear();
  } else {
    offset_ += static_cast<std::size_t>(count);
    if (offset_ >= static_cast<std::size_t>(kCompactThreshold)) {
      data_.erase(0, offset_);
      // Erasing moves unread bytes to the front, so the absolute position drops by the same
      // offset.
      position_ -= static_cast<std::int64_t>(offset_);
      offset_ = 0;
    }
    if (position_ < ReadOffset()) position_ = ReadOffset();
  }
  NotifyRemoved(count);
}

std::int64_t TIdManagedBuffer::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = ReadOffset();
  // Positions from the start count from the unread bytes: with 100 consumed, Seek(5) goes to 105
  // and returns 5.
  if (origin == TSeekOrigin::soBeginning) offset += base;
  position_ = TMemoryStream::Seek(offset, origin);
  if (position_ < base) position_ = base;
  return position_ - base;
}

void TIdManagedBuffer::Clear() {
  TMemoryStream::Clear();
  offset_ = 0;
}

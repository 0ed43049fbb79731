/*
 * Tests the two input buffers. TIdSimpleBuffer hands out or drops bytes from its front and reports
 * each removal through OnBytesRemoved. TIdManagedBuffer, which can be used through a
 * TIdSimpleBuffer reference, only advances a read offset as bytes are consumed. It moves the
 * unread rest to the front once the offset reaches kCompactThreshold or nothing is left. Its
 * stream size and position count only the unread bytes.
 */
#include "pop3/IdBuffer.h"

#include <gtest/gtest.h>

#include "headers/IdException.h"

namespace {

TEST(IdSimpleBuffer, TakeBytesReturnsTheFrontAndRemovesIt) {
  TIdSimpleBuffer buffer;
  std::int64_t removed = 0;
  // The callback adds up every removal, so 5 taken plus 6 discarded must come to 11; this shows
  // TakeBytes and DiscardBytes both report.
  buffer.OnBytesRemoved = [&](std::int64_t n) { removed += n; };
  buffer.Append("hello world");
  EXPECT_EQ("hello", buffer.TakeBytes(5));
  EXPECT_EQ(" world", buffer.Bytes());
  buffer.DiscardBytes(6);
  EXPECT_EQ(0, buffer.ByteCount());
  EXPECT_EQ(11, removed);
}

TEST(IdSimpleBuffer, TakingMoreThanHeldRaisesAndChangesNothing) {
  for (bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "managed" : "simple");
    TIdManagedBuffer managedBuffer;
    TIdSimpleBuffer simpleBuffer;
    // The managed buffer goes through the simple buffer's reference, so the same checks cover both
    // types.
    TIdSimpleBuffer& buffer = managed ? managedBuffer : simpleBuffer;
    int notifications = 0;
    buffer.OnBytesRemoved = [&](std::int64_t) { ++notifications; };
    buffer.Append("abc");
    try {
      buffer.TakeBytes(4);
      FAIL() << "no exception";
    } catch (const EIdNotEnoughDataInBuffer& e) {
      EXPECT_STREQ("Not enough data in buffer.", e.what());
    }
    EXPECT_THROW(buffer.DiscardBytes(4), EIdNotEnoughDataInBuffer);
    EXPECT_EQ("abc", buffer.Bytes());
    // A failed take or discard must leave all three bytes in place and fire no notification.
    EXPECT_EQ(0, notifications);
  }
}

TEST(IdManagedBuffer, ConsumingAdvancesTheOffsetUntilTheThreshold) {
  TIdManagedBuffer buffer;
  const std::int64_t threshold = TIdManagedBuffer::kCompactThreshold;
  std::string bytes;
  for (int i = 0; i < threshold + 100; ++i) bytes += static_cast<char>('a' + i % 26);
  buffer.Append(bytes);

  // Consuming threshold - 1 bytes stops one short, so the offset stays put; the next single byte
  // reaches the threshold, and of the threshold + 100 bytes, 100 remain at offset 0.
  buffer.DiscardBytes(threshold - 1);
  EXPECT_EQ(threshold - 1, buffer.ReadOffset()) << "below the threshold nothing moves";
  EXPECT_EQ(std::string_view(bytes).substr(threshold - 1), buffer.Bytes());

  buffer.DiscardBytes(1);
  EXPECT_EQ(0, buffer.ReadOffset()) << "at the threshold the rest moves to the front";
  EXPECT_EQ(std::string_view(bytes).substr(threshold), buffer.Bytes());
  EXPECT_EQ(100, buffer.Size());
}

TEST(IdManagedBuffer, ConsumingEverythingEmptiesTheStorage) {
  TIdManagedBuffer buffer;
  buffer.Append("line one\nline two\n");
  // "line one\n" is 9 bytes; after both discards all 18 are consumed, so the offset and DataSize
  // return to 0 and the next Append starts at the front.
  buffer.DiscardBytes(9);
  EXPECT_EQ(9, buffer.ReadOffset());
  buffer.DiscardBytes(9);
  EXPECT_EQ(0, buffer.ReadOffset());
  EXPECT_EQ(0, buffer.DataSize());
  buffer.Append("next");
  EXPECT_EQ("next", buffer.Bytes());
}

TEST(IdManagedBuffer, StreamPositionsReferToTheUnreadBytes) {
  TIdManagedBuffer buffer;
  buffer.Append("0123456789");
  // With 4 of the 10 bytes consumed, Size is 6 and position 0 is the '4', so a two-byte read gives
  // "45"; the zeroed third char ends the string for STREQ.
  buffer.DiscardBytes(4);
  EXPECT_EQ(6, buffer.Size());
  buffer.SetPosition(0);
  char first[3] = {};
  ASSERT_EQ(2, buffer.Read(first, 2));
  EXPECT_STREQ("45", first);
  EXPECT_EQ(2, buffer.Position());
}

}  // namespace

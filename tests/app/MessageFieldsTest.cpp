/*
 * Checks that SizeText shows whole kilobytes, rounded down but at least 1k for any positive size,
 * and 0k for zero or below.
 */
#include "app/MessageFields.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageFields, SizeInWholeKilobytes) {
  const struct {
    int octets;
    const char* shown;
  } cases[] = {{1, "1k"},     {1023, "1k"}, {1024, "1k"}, {2047, "1k"},
               {2560, "2k"}, {0, "0k"},    {-1, "0k"},   {2147483647, "2097151k"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.octets);
    EXPECT_EQ(SizeText(c.octets), c.shown);
  }
}

}  // namespace

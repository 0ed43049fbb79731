/*
 * FileSize gives a file's byte count: 0 for a fresh temporary name, and -1 after removal or for an
 * empty path.
 */
#include "platform/IdFileSize.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/IdTempFile.h"

TEST(IdFileSize, BytesOnDiskOrMinusOneWhenUnreadable) {
  const std::string path = NewTempFileName();
  EXPECT_EQ(0, FileSize(path));
  std::ofstream(path, std::ios::binary) << "twelve bytes";
  EXPECT_EQ(12, FileSize(path));
  RemoveTempFile(path);
  EXPECT_EQ(-1, FileSize(path));
  EXPECT_EQ(-1, FileSize(""));
}

#include "support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#ifndef TEST_DATA_DIR
#define TEST_DATA_DIR "tests/data"
#endif

std::string TestDataPath(const std::string& relativePath) { return std::string(TEST_DATA_DIR) + "/" + relativePath; }

std::string ReadTestData(const std::string& relativePath) {
  std::ifstream in(TestDataPath(relativePath), std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing test data " << relativePath;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

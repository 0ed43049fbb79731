/*
 * Reads files from the test data folder, which TEST_DATA_DIR sets at build time or which defaults
 * to tests/data relative to the working directory, and hashes bytes with SHA-256 through OpenSSL's
 * one-shot EVP_Digest.
 */
#include "support/TestData.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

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

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Each digest byte gives two digits, high nibble first, so 0xA5 becomes "a5".
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

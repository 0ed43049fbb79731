#pragma once
// Access to the files under tests/data/.
#include <string>

// The bytes of tests/data/<relativePath>; fails the current test when missing.
std::string ReadTestData(const std::string& relativePath);
// Full path of tests/data/<relativePath>.
std::string TestDataPath(const std::string& relativePath);
// The SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);

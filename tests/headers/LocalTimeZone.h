#pragma once
// Runs a test in a fixed local time zone, given as a POSIX TZ string (these
// need no zone database), and restores the previous zone afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

inline constexpr const char* kUtcZone = "UTC0";
inline constexpr const char* kTaipeiZone = "CST-8";                         // UTC+8, no daylight saving
inline constexpr const char* kBerlinZone = "CET-1CEST,M3.5.0,M10.5.0/3";  // UTC+1, UTC+2 in summer

class LocalTimeZoneTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

private:
  std::optional<std::string> saved_;
};

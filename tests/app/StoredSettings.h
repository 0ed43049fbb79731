#pragma once
// Helpers for tests that touch the stored server settings.
#include <ostream>

#include "app/ServerSettings.h"

// Keeps the stored settings of the test that holds it and puts them back.
class TStoredSettingsKeeper {
public:
  TStoredSettingsKeeper() : saved_(LoadStoredServerSettings()) {}
  ~TStoredSettingsKeeper() { SaveServerSettings(saved_); }
  TStoredSettingsKeeper(const TStoredSettingsKeeper&) = delete;
  TStoredSettingsKeeper& operator=(const TStoredSettingsKeeper&) = delete;

private:
  TServerSettings saved_;
};

// Readable settings in test failures.
inline void PrintTo(const TServerSettings& s, std::ostream* out) {
  *out << "{" << s.Host << ", " << s.Username << ", " << s.Port << ", " << TLSModeName(s.TLS) << ", \""
       << s.CAFile << "\", verify " << s.VerifyPeer << "}";
}

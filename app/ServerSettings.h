#pragma once
// Where the connect command finds its server: the host and the user name are
// kept in the user's settings file (QSettings, organisation and application
// "mailreader"); the password is never stored and is asked for at each connect.
//
// For tests and demonstrations the environment can take the place of the
// settings file and the password dialog:
//   MAILREADER_HOST, MAILREADER_USER  override the stored host and user name,
//   MAILREADER_PORT                   overrides the POP3 port (110 otherwise),
//   MAILREADER_PASSWORD               supplies the password instead of the dialog.
#include <optional>
#include <string>

inline constexpr int kDefaultPop3Port = 110;

struct TServerSettings {
  std::string Host;
  std::string Username;
  int Port = kDefaultPop3Port;
};

// The host and user name from the settings file; port 110.
TServerSettings LoadStoredServerSettings();
// Writes the host and user name to the settings file (the port is not kept).
void SaveServerSettings(const TServerSettings& settings);
// The stored settings with the environment's overrides applied. A port that
// is not a number from 1 to 65535 is ignored.
TServerSettings LoadServerSettings();
// MAILREADER_PASSWORD when it is set, else nothing.
std::optional<std::string> PasswordFromEnvironment();

#pragma once
// Where and how the connect command reaches its server. The host, user name,
// port and encryption are kept in the user's settings file (QSettings,
// organisation and application "mailreader", keys ServerHost,
// ServerUsername, ServerPort, ServerTLS, ServerCAFile, ServerVerifyPeer); the
// password is never stored and is asked for at each connect.
//
// Defaults: port 110, no TLS, the system's CA store, certificates checked.
// ServerTLS is stored as a word: "none", "stls" or "implicit".
//
// For tests and demonstrations the environment can take the place of the
// settings file and the password dialog:
//   MAILREADER_HOST, MAILREADER_USER  override the stored host and user name,
//   MAILREADER_PORT                   overrides the POP3 port,
//   MAILREADER_TLS                    overrides the encryption (none|stls|implicit);
//                                     without MAILREADER_PORT the port follows
//                                     it as ProposedPort says,
//   MAILREADER_CA_FILE                overrides the CA file,
//   MAILREADER_PASSWORD               supplies the password instead of the dialog.
// An override that does not parse (a port outside 1..65535, an unknown TLS
// word) is ignored.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "app/common/TLSMode.h"
#include "pop3/IdPOP3.h"

inline constexpr int kDefaultPop3Port = TIdPOP3::kDefaultPort;

struct TServerSettings {
  std::string Host;
  std::string Username;
  int Port = kDefaultPop3Port;
  TIdTLSMode TLS = TIdTLSMode::None;
  std::string CAFile;  // empty: the system's CA store
  bool VerifyPeer = true;

  bool operator==(const TServerSettings&) const = default;
};

// The settings file's values; a missing or unreadable value takes its default.
TServerSettings LoadStoredServerSettings();
// Writes every setting to the settings file.
void SaveServerSettings(const TServerSettings& settings);
// The stored settings with the environment's overrides applied.
TServerSettings LoadServerSettings();
// MAILREADER_PASSWORD when it is set, else nothing.
std::optional<std::string> PasswordFromEnvironment();


// Copies host, user name, port and the TLS settings into pop3 (the password
// is not part of the settings).
void ApplyServerSettings(const TServerSettings& settings, TIdPOP3& pop3);
// Whether a session with these settings is encrypted but its server's
// certificate goes unchecked, so the window must say so.
bool IsUnverifiedTLS(const TServerSettings& settings);

// The folder the save dialog last saved an attachment in (key SaveFolder):
// the next save dialog opens there. Empty when none was kept.
QString LoadSaveFolder();
void StoreSaveFolder(const QString& folder);

// The display setting of the same settings file: FallbackCharset, the
// charset of 8-bit text that declares none and is not UTF-8 (Big5 when it is
// missing), handed to the display texts both front ends share.
void ApplyStoredDisplaySettings();

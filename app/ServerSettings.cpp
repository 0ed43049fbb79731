/*
 * Stores server and display settings with QSettings under one organisation and application name,
 * and lays MAILREADER_ environment variables over the stored server settings when loading.
 * LoadStoredServerSettings reads the store alone, LoadServerSettings adds the environment,
 * ApplyServerSettings copies the result into the POP3 client, and SaveServerSettings writes the
 * fields back to the store. Ports outside 1..65535 and unknown TLS names are ignored, and
 * TServerSettings' own defaults stay.
 */
#include "app/ServerSettings.h"

#include <QSettings>
#include <cstdlib>

#include "app/common/DisplayText.h"
#include "headers/IdGlobal.h"

namespace {

constexpr const char* kOrganisation = "mailreader";
constexpr const char* kApplication = "mailreader";
constexpr const char* kHostKey = "ServerHost";
constexpr const char* kUsernameKey = "ServerUsername";
constexpr const char* kPortKey = "ServerPort";
constexpr const char* kTLSKey = "ServerTLS";
constexpr const char* kCAFileKey = "ServerCAFile";
constexpr const char* kVerifyPeerKey = "ServerVerifyPeer";
constexpr const char* kFallbackCharsetKey = "FallbackCharset";
constexpr const char* kSaveFolderKey = "SaveFolder";

constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;

// Tells an unset variable (nullopt) apart from one set to an empty value, which still replaces the
// stored text.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<int> PortFromText(const std::string& text) {
  int value = 0;
  // Only numbers within 1..65535 pass; "0" or "70000" give nullopt, and the caller then keeps the
  // port it had.
  if (TryStrToInt(text, value) && value >= kLowestPort && value <= kHighestPort) return value;
  return std::nullopt;
}

std::string StoredText(const QSettings& store, const char* key) {
  return store.value(key).toString().toStdString();
}

}  // namespace

TServerSettings LoadStoredServerSettings() {
  const QSettings store(kOrganisation, kApplication);
  TServerSettings settings;
  settings.Host = StoredText(store, kHostKey);
  settings.Username = StoredText(store, kUsernameKey);
  // A missing or invalid stored port or TLS name keeps the default from TServerSettings.
  if (auto port = PortFromText(StoredText(store, kPortKey))) settings.Port = *port;
  if (auto mode = TLSModeFromName(StoredText(store, kTLSKey))) settings.TLS = *mode;
  settings.CAFile = StoredText(store, kCAFileKey);
  // Verification is on when the key has never been written.
  settings.VerifyPeer = store.value(kVerifyPeerKey, true).toBool();
  return settings;
}

void SaveServerSettings(const TServerSettings& settings) {
  QSettings store(kOrganisation, kApplication);
  store.setValue(kHostKey, QString::fromStdString(settings.Host));
  store.setValue(kUsernameKey, QString::fromStdString(settings.Username));
  // The port is written as a number and read back as text through StoredText; QVariant converts
  // between the two.
  store.setValue(kPortKey, settings.Port);
  store.setValue(kTLSKey, QString::fromStdString(TLSModeName(settings.TLS)));
  store.setValue(kCAFileKey, QString::fromStdString(settings.CAFile));
  store.setValue(kVerifyPeerKey, settings.VerifyPeer);
}

TServerSettings LoadServerSettings() {
  TServerSettings settings = LoadStoredServerSettings();
  if (auto host = Environment("MAILREADER_HOST")) settings.Host = *host;
  if (auto user = Environment("MAILREADER_USER")) settings.Username = *user;
  // A valid MAILREADER_TLS also proposes a port for the new mode through ProposedPort. This
  // happens before MAILREADER_PORT is read, so an explicit port variable still has the last word;
  // an unknown mode name changes neither.
  if (auto mode = Environment("MAILREADER_TLS")) {
    if (auto parsed = TLSModeFromName(*mode)) {
      settings.TLS = *parsed;
      settings.Port = ProposedPort(settings.TLS, settings.Port);
    }
  }
  if (auto port = Environment("MAILREADER_PORT")) {
    if (auto parsed = PortFromText(*port)) settings.Port = *parsed;
  }
  // VerifyPeer has no environment variable and stays as stored.
  if (auto caFile = Environment("MAILREADER_CA_FILE")) settings.CAFile = *caFile;
  return settings;
}

// The password has no key in the store; in this file it comes only from MAILREADER_PASSWORD.
std::optional<std::string> PasswordFromEnvironment() {
  return Environment("MAILREADER_PASSWORD");
}

void ApplyServerSettings(const TServerSettings& settings, TIdPOP3& pop3) {
  pop3.Host = settings.Host;
  pop3.Port = settings.Port;
  pop3.Username = settings.Username;
  pop3.TLS = settings.TLS;
  pop3.VerifyPeer = settings.VerifyPeer;
  pop3.CAFile = settings.CAFile;
}

bool IsUnverifiedTLS(const TServerSettings& settings) {
  // A plain session is not counted, since it has no certificate to verify.
  return settings.TLS != TIdTLSMode::None && !settings.VerifyPeer;
}

void ApplyStoredDisplaySettings() {
  const QSettings store(kOrganisation, kApplication);
  // Only the stored fallback charset is applied; no environment variable overrides it.
  SetFallbackCharset(StoredText(store, kFallbackCharsetKey));
}

// A fresh QSettings on each call, so the next LoadSaveFolder sees a folder written by
// StoreSaveFolder.
QString LoadSaveFolder() { return QSettings(kOrganisation, kApplication).value(kSaveFolderKey).toString(); }

void StoreSaveFolder(const QString& folder) {
  QSettings(kOrganisation, kApplication).setValue(kSaveFolderKey, folder);
}

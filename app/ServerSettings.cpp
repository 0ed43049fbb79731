#include "app/ServerSettings.h"

#include <QSettings>
#include <cstdlib>

#include "headers/IdGlobal.h"

namespace {

constexpr const char* kOrganisation = "mailreader";
constexpr const char* kApplication = "mailreader";
constexpr const char* kHostKey = "ServerHost";
constexpr const char* kUsernameKey = "ServerUsername";

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

TServerSettings LoadStoredServerSettings() {
  QSettings store(kOrganisation, kApplication);
  TServerSettings settings;
  settings.Host = store.value(kHostKey).toString().toStdString();
  settings.Username = store.value(kUsernameKey).toString().toStdString();
  return settings;
}

void SaveServerSettings(const TServerSettings& settings) {
  QSettings store(kOrganisation, kApplication);
  store.setValue(kHostKey, QString::fromStdString(settings.Host));
  store.setValue(kUsernameKey, QString::fromStdString(settings.Username));
}

TServerSettings LoadServerSettings() {
  TServerSettings settings = LoadStoredServerSettings();
  if (auto host = Environment("MAILREADER_HOST")) settings.Host = *host;
  if (auto user = Environment("MAILREADER_USER")) settings.Username = *user;
  if (auto port = Environment("MAILREADER_PORT")) {
    int value = 0;
    if (TryStrToInt(*port, value) && value >= 1 && value <= 65535) settings.Port = value;
  }
  return settings;
}

std::optional<std::string> PasswordFromEnvironment() {
  return Environment("MAILREADER_PASSWORD");
}

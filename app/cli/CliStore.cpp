/*
 * Decides whether and where a command keeps its local store, and opens it. Each lookup reads the
 * [General] section of the settings file afresh; a store that cannot be opened is reported on err
 * and yields null instead of failing the command.
 */
#include "app/cli/CliStore.h"

#include <fstream>

#include "app/cli/CliMain.h"
#include "app/cli/IniFile.h"
#include "store/IdMailStore.h"

namespace {

std::string Setting(const std::string& settingsPath, const char* key) {
  std::ifstream file(settingsPath);
  if (!file) return {};
  const TIniSection general = ReadIniSection(file, "General");
  const auto found = general.find(key);
  return found == general.end() ? std::string() : found->second;
}

}  // namespace

std::string StoreRoot(const TCliOptions& options, const std::string& settingsPath) {
  if (!options.StoreDir.empty()) return options.StoreDir;
  return Setting(settingsPath, "StoreDir");
}

bool UsesStore(const TCliOptions& options, const std::string& settingsPath) {
  if (options.NoStore) return false;
  switch (options.Command) {
    case TCliCommand::List:
    case TCliCommand::Show:
    case TCliCommand::Save:
    case TCliCommand::Raw:
    case TCliCommand::Sync: break;
    default: return false;
  }
  // Only the exact value "false" turns the store off; a missing file or key, or a value such as
  // "False" or "0", leaves it on.
  return Setting(settingsPath, "UseStore") != "false";
}

TIdStoreAccount StoreAccount(const TConnectionOptions& connection) {
  return {connection.Host, connection.Port, connection.User};
}

std::unique_ptr<TIdMailStore> OpenStoreFor(const TCliOptions& options, const TConnectionOptions& connection,
                                           const std::string& settingsPath, std::ostream& err) {
  std::unique_ptr<TIdMailStore> store;
  try {
    store = std::make_unique<TIdMailStore>(StoreRoot(options, settingsPath), StoreAccount(connection));
  } catch (const EIdException& e) {
    err << FailureLine(e.Message()) << "\n";
    return nullptr;
  }
  // Notices are written even when opening succeeded, each as a failure line.
  for (const std::string& notice : store->Notices()) err << FailureLine(notice) << "\n";
  return store;
}

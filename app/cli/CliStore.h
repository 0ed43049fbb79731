#pragma once
// The local store of the command's account (store/IdMailStore.h): where it
// lives and opening it.
#include <memory>
#include <ostream>
#include <string>

#include "app/cli/CliOptions.h"

class TIdMailStore;

// The root of the stores: --store, else StoreDir under [General] of the
// settings file, else the default; empty for the default.
std::string StoreRoot(const TCliOptions& options, const std::string& settingsPath);
// The account (host, port, user) of a connection.
struct TIdStoreAccount;
TIdStoreAccount StoreAccount(const TConnectionOptions& connection);

// Whether the command uses the store: list, show, save, raw and sync do,
// unless --no-store or UseStore=false in the settings file says otherwise.
bool UsesStore(const TCliOptions& options, const std::string& settingsPath);

// Opens the store for a command that talks to the server. A store that
// cannot be opened (a folder that cannot be made) is no reason to fail the
// command: err is told why and there is none. What opening did (an index set
// aside) is told on err.
std::unique_ptr<TIdMailStore> OpenStoreFor(const TCliOptions& options, const TConnectionOptions& connection,
                                           const std::string& settingsPath, std::ostream& err);

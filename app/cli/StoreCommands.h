#pragma once
// The commands that read or fill the local store: --offline count, list,
// show, save, raw (no server, no password) and sync.
#include <ostream>

#include "app/cli/CliOptions.h"

class TCliSession;

// The command of options on the account's store only. Raises TUsageError
// when nothing is stored for the account, or when message N is not stored.
void RunOffline(const TCliOptions& options, const TConnectionOptions& connection, const std::string& settingsPath,
                std::ostream& out, std::ostream& err);

// sync: every message the store lacks fetched into it (or into --maildir),
// with a progress bar on a terminal; then one line (or JSON object) of
// counts. Deletes nothing; a second run fetches nothing.
void RunSync(TCliSession& session, const TCliOptions& options, std::ostream& out);

/*
 * Runs the commands that work on an account's local store. RunOffline checks that a store exists,
 * opens it, and dispatches count, list, show, save and raw to the stored copies, using StoredPath
 * to turn a list number into a stored file. RunSync fetches from the server into the store through
 * SyncStore, draws a progress bar that is created on the first progress report, and ends with a
 * line of counts or a JSON object.
 */
#include "app/cli/StoreCommands.h"

#include <unistd.h>

#include <filesystem>

#include "app/cli/CliErrors.h"
#include "app/cli/CliSession.h"
#include "app/cli/CliStore.h"
#include "app/cli/CliTexts.h"
#include "app/cli/JsonOutput.h"
#include "app/cli/MessageCommands.h"
#include "app/cli/ProgressBar.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "message/IdMessage.h"
#include "store/IdMailStore.h"
#include "store/IdMessageFile.h"
#include "store/IdStoredFetch.h"

namespace {

// The stored copy of message N as the offline list numbers it.
std::string StoredPath(TIdMailStore& store, int number) {
  const int count = store.Index().Count();
  // The range check comes before InListOrderAt, so a number outside 1..count becomes
  // NoSuchMessage; for example, 0 or 5 with a count of 4 fails with both numbers named.
  const std::optional<TIdStoredMessage> stored =
      number >= 1 && number <= count ? store.Index().InListOrderAt(number) : std::nullopt;
  if (!stored) throw TUsageError(Format(CliText::NoSuchMessage, number, count));
  std::string path = store.MessageFile(*stored);
  // An empty path means the index lists the message but no file of it is kept, which is reported
  // apart from a bad number.
  if (path.empty()) throw TUsageError(Format(CliText::NotStored, number, count));
  return path;
}

void RunOfflineCount(TIdMailStore& store, const TCliOptions& options, std::ostream& out) {
  const int count = store.Index().Count();
  if (options.Json)
    WriteJson(out, {{"count", count}});
  else
    out << count << "\n";
}

}  // namespace

void RunOffline(const TCliOptions& options, const TConnectionOptions& connection, const std::string& settingsPath,
                std::ostream& out, std::ostream& err) {
  const std::string root = StoreRoot(options, settingsPath);
  // The existence test comes first, so an account with nothing stored fails as a usage error; a
  // store that exists but cannot be opened fails with the same text as a plain exception.
  if (!TIdMailStore::Exists(root, StoreAccount(connection)))
    throw TUsageError(
        Format(CliText::NothingStored, connection.User.c_str(), connection.Host.c_str(), connection.Port));
  std::unique_ptr<TIdMailStore> store = OpenStoreFor(options, connection, settingsPath, err);
  if (!store) throw EIdException(Format(CliText::NothingStored, connection.User.c_str(), connection.Host.c_str(),
                                        connection.Port));
  TIdMessage message;
  switch (options.Command) {
    case TCliCommand::Count: RunOfflineCount(*store, options, out); break;
    case TCliCommand::List: RunOfflineList(*store, options, out, err); break;
    case TCliCommand::Show:
      ReadMessageFile(StoredPath(*store, options.Number), message);
      PrintMessage(message, options.Json, options.Keep, out);
      break;
    case TCliCommand::Save:
      ReadMessageFile(StoredPath(*store, options.Number), message);
      SaveAttachments(message, options.Dir, options.Json, out);
      break;
    case TCliCommand::Raw: CopyFileTo(StoredPath(*store, options.Number), out); break;
    // These commands take no action on the offline path.
    case TCliCommand::Sync:
    case TCliCommand::Open:
    case TCliCommand::Extract: break;
  }
}

void RunSync(TCliSession& session, const TCliOptions& options, std::ostream& out) {
  if (session.Store == nullptr) throw EIdException(CliText::SyncWithoutIds);
  TIdPOP3& pop3 = session.POP3();
  const int count = pop3.CountMessages();
  TIdSyncOptions sync;
  // The maildir is made absolute and normalized here, so relative parts resolve against the
  // current directory at sync time.
  if (!options.Maildir.empty()) sync.Maildir = std::filesystem::absolute(options.Maildir).lexically_normal();
  // The bar is built inside the first progress call because only that call supplies the total; it
  // draws only when standard error is a terminal.
  std::unique_ptr<TProgressBar> bar;
  sync.OnProgress = [&bar](std::int64_t done, std::int64_t total) {
    if (!bar) bar = std::make_unique<TProgressBar>(STDERR_FILENO, total, isatty(STDERR_FILENO) != 0);
    bar->Update(done);
  };
  const TIdSyncCounts counts = SyncStore(pop3, *session.Store, count, sync);
  // Destroying the bar clears its line before the error or the summary is written.
  bar.reset();
  // With at least one message and none carrying an id, nothing could be synced, so this is an
  // error; an empty mailbox passes with zero counts.
  if (counts.WithoutId == count && count > 0) throw EIdException(CliText::SyncWithoutIds);
  if (options.Json)
    WriteJson(out, {{"fetched", counts.Fetched},
                    {"stored_before", counts.Stored},
                    {"without_id", counts.WithoutId},
                    {"refused", counts.Refused}});
  else
    out << Format(CliText::SyncDone, counts.Fetched, counts.Stored, counts.WithoutId, counts.Refused) << "\n";
}

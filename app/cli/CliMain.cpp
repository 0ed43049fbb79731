/*
 * Runs mailreader-cli in process and turns every outcome into an exit status and, on failure, one
 * line on err. Open and Extract work on a saved file and skip the server path. Every other command
 * goes through RunServerCommand, which applies the stored settings, opens the local store, asks
 * for the password and hands one TCliSession to the command. Before running, it warns when TLS is
 * on without certificate checks. Temporary files are removed after every run, whatever the
 * outcome.
 */
#include "app/cli/CliMain.h"

#include <cerrno>

#include "app/cli/CliErrors.h"
#include "app/cli/CliSession.h"
#include "app/cli/CliSettings.h"
#include "app/cli/OutputStream.h"
#include "app/cli/CliTexts.h"
#include "app/cli/MessageCommands.h"
#include "app/cli/CliStore.h"
#include "app/cli/StoreCommands.h"
#include "app/common/DisplayText.h"
#include "app/common/ErrorText.h"
#include "app/common/TerminalText.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "platform/IdTempFile.h"
#include "store/IdMailStore.h"

namespace {

void RunServerCommand(const TCliOptions& options, std::ostream& out, std::ostream& err) {
  TConnectionOptions connection = options.Connection;
  const std::string settingsPath = SettingsFilePath();
  ApplyStoredSettings(connection, settingsPath);
  // If no host is known once the stored settings are applied, this is wrong usage (exit 2), and
  // the message names the settings file.
  if (connection.Host.empty()) throw TUsageError(Format(CliText::NoHost, settingsPath.c_str()));
  // Offline commands return before any password prompt.
  if (options.Offline) {
    RunOffline(options, connection, settingsPath, out, err);
    return;
  }
  // Opened before the password prompt: a notice about the store comes first.
  const std::unique_ptr<TIdMailStore> store =
      UsesStore(options, settingsPath) ? OpenStoreFor(options, connection, settingsPath, err) : nullptr;
  std::string password;
  try {
    // A password that cannot be obtained counts as wrong usage, so it exits with 2 instead of 1.
    password = ObtainPassword(connection.User);
  } catch (const EIdException& e) {
    throw TUsageError(e.Message());
  }
  TCliSession session(connection, password);
  // The session only borrows the store; store is declared before session, so it is destroyed after
  // it.
  session.Store = store.get();
  switch (options.Command) {
    case TCliCommand::Count: RunCount(session, options, out); break;
    case TCliCommand::List: RunList(session, options, out, err); break;
    case TCliCommand::Show: RunShow(session, options, out); break;
    case TCliCommand::Save: RunSave(session, options, out); break;
    case TCliCommand::Raw: RunRaw(session, options, out); break;
    case TCliCommand::Sync: RunSync(session, options, out); break;
    // These two never get here, because RunCommand sends them elsewhere. They are listed so the
    // switch names every command.
    case TCliCommand::Open:
    case TCliCommand::Extract: break;
  }
}

void RunCommand(const TCliOptions& options, std::ostream& out, std::ostream& err) {
  ApplyDisplaySettings(SettingsFilePath());
  if (options.Command == TCliCommand::Open)
    RunOpen(options, out);
  else if (options.Command == TCliCommand::Extract)
    RunExtract(options, out);
  else
    RunServerCommand(options, out, err);
}

}  // namespace

std::string FailureLine(const std::string& message) {
  std::string text = ServerTextToUtf8(WithFullStop(message));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // A server's text, a file name: the terminal rule holds for errors too.
  std::string lines;  // each CR LF as LF, in one pass
  // Only a CR directly followed by LF is dropped; a lone CR stays for TerminalText to handle.
  // Example: "Bad\r\nline\r\n" has its trailing CR LF stripped above and becomes "Bad\nline".
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  text = std::move(lines);
  return "mailreader-cli: " + TerminalText(text, ttBody);
}

namespace {

// Runs the parsed command; returns the exit status with the failure, if
// any, told on err.
int RunReporting(const TCliOptions& options, std::ostream& out, std::ostream& err) {
  try {
    RunCommand(options, out, err);
    // Flushing before CheckOutput makes a failed write of buffered output show up here as
    // TOutputError, not be lost.
    out.flush();
    CheckOutput(out);
    return kExitSuccess;
  } catch (const TOutputError& e) {
    if (e.Error() != EPIPE) err << FailureLine(e.Message()) << "\n";  // a reader that left needs no word
    return kExitFailure;
  } catch (const TUsageError& e) {
    err << FailureLine(e.Message()) << "\n";
    return kExitUsage;
  } catch (const EIdReadTimeout&) {
    // Output produced before the failure is flushed first, so it comes ahead of the error line.
    out.flush();
    // A timeout reports the configured number of seconds, not the exception's own text.
    err << FailureLine(Format(CliText::ServerSilent, options.Connection.TimeoutSeconds)) << "\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    out.flush();
    err << FailureLine(e.what()) << "\n";
    return kExitFailure;
  } catch (...) {
    // This catch-all keeps the promise that RunMailreaderCli never throws.
    err << "mailreader-cli: unknown failure\n";
    return kExitFailure;
  }
}

}  // namespace

int RunMailreaderCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const TParsedCommandLine parsed = ParseCommandLine(args, out, err);
  // Help ends with status 0 and a parse error with 2, and in both cases no command runs.
  if (!parsed.Options) return parsed.ExitStatus;
  const TConnectionOptions& connection = parsed.Options->Connection;
  if (NeedsServer(parsed.Options->Command) && connection.TLS != TIdTLSMode::None && !connection.VerifyPeer)
    err << CliText::UnverifiedServer << "\n";
  const int status = RunReporting(*parsed.Options, out, err);
  // The command's temporary files go with it, whatever its outcome; files
  // kept with --keep were let go already.
  RemoveTempFiles();
  return status;
}

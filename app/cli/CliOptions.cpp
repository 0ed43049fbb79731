/*
 * Builds the mailreader-cli command line with CLI11. The global connection and store options come
 * first, then one subcommand per command, whose callback records the choice in TCliOptions.
 * Afterwards it checks option combinations that CLI11 is not told about. ParseCommandLine returns
 * either the options or an exit status: 0 after printing help, 2 for any parse or combination
 * error, with a message on err. Unless --port was given, the port is filled in afterwards from the
 * TLS mode.
 */
#include "app/cli/CliOptions.h"

#include <CLI/CLI.hpp>

#include "app/common/TLSMode.h"
#include "app/common/TerminalText.h"

namespace {

// These must match the subcommand names in AddCommands, because UnknownCommand decides from this
// list whether a word is a command.
constexpr const char* kCommands[] = {"count", "list", "show", "save", "raw", "sync", "open", "extract"};
// The options that take a value as the next argument.
constexpr const char* kValueOptions[] = {"--host", "--port", "--user", "--tls", "--ca-file", "--timeout", "--store",
                                          "--maildir"};

template <typename List>
bool Contains(const List& list, const std::string& word) {
  // An exact, case-sensitive comparison.
  for (const char* entry : list)
    if (word == entry) return true;
  return false;
}

// The word standing where the command should (the first argument after the
// program that is neither an option nor an option's value) when it names no
// command.
std::optional<std::string> UnknownCommand(const std::vector<std::string>& args) {
  // This skips args[0], the program name. Example: {"prog", "--host", "mail", "lst"} skips
  // "--host" together with its value "mail" and returns "lst".
  for (auto arg = args.begin() + (args.empty() ? 0 : 1); arg < args.end(); ++arg) {
    // Every dash-prefixed word is treated as an option. "--host=mail" is not in kValueOptions, so
    // the word after it is not skipped, which is correct for the joined form.
    if (arg->rfind("-", 0) == 0) {
      if (Contains(kValueOptions, *arg)) ++arg;
      continue;
    }
    if (Contains(kCommands, *arg)) return std::nullopt;
    return *arg;
  }
  return std::nullopt;
}

// This has the same value as kExitUsage in CliMain.h.
constexpr int kUsageError = 2;

void AddConnectionOptions(CLI::App& app, TConnectionOptions& connection) {
  app.add_option("--host", connection.Host, "POP3 server (default: ServerHost of the settings file)");
  // Values outside 1 to 65535 fail parsing, which leads to exit 2.
  app.add_option("--port", connection.Port, "POP3 port (default 110, 995 with --tls implicit)")
      ->check(CLI::Range(1, 65535));
  app.add_option("--user", connection.User, "mailbox login name (default: ServerUsername of the settings file)");
  app.add_flag("--apop", connection.APOP, "log in with APOP instead of USER and PASS");
  // An unrecognised word throws a ValidationError. ParseCommandLine catches it as a ParseError and
  // returns 2.
  app.add_option_function<std::string>(
         "--tls",
         [&connection](const std::string& word) {
           const auto mode = TLSModeFromName(word);
           if (!mode) throw CLI::ValidationError("--tls", "must be none, stls or implicit");
           connection.TLS = *mode;
         },
         "none (default), stls (STLS after the greeting) or implicit (TLS from the first byte)");
  app.add_option("--ca-file", connection.CAFile, "CA certificates (PEM) to check the server with")
      ->check(CLI::ExistingFile);
  // 0 means no time limit; the largest value, 86400, is one day.
  app.add_option("--timeout", connection.TimeoutSeconds,
                 "give up after SECONDS without a byte from the server (default 60; 0: wait for ever)")
      ->check(CLI::Range(0, 24 * 60 * 60));
  // This flag can only turn checking off; the default it clears is whatever TConnectionOptions
  // starts with.
  app.add_flag_callback(
      "--insecure", [&connection] { connection.VerifyPeer = false; },
      "do not check the server's certificate (the connection can then be intercepted)");
}

// A subcommand whose callback records which command was chosen.
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description, TCliOptions& options,
                     TCliCommand command) {
  CLI::App* sub = app.add_subcommand(name, description);
  // With fallthrough, an option the subcommand does not know, such as "list --host x", is handed
  // to the parent app instead of failing.
  sub->fallthrough();
  // CLI11 calls this only for the subcommand that was parsed. Together with require_subcommand(1),
  // that leaves exactly one command recorded.
  sub->callback([&options, command] { options.Command = command; });
  return sub;
}

void AddMessageNumber(CLI::App* sub, TCliOptions& options) {
  // Any number: one the mailbox does not hold is told as such once the count is known.
  sub->add_option("N", options.Number, "message number, from 1")->required();
}

void AddCommands(CLI::App& app, TCliOptions& options) {
  AddCommand(app, "count", "number of messages", options, TCliCommand::Count);
  // --tsv belongs to list alone; given anywhere else, it is not recognised.
  AddCommand(app, "list", "one line per message", options, TCliCommand::List)
      ->add_flag("--tsv", options.Tsv, "n, size, date_epoch, from_name, from_addr, subject, tab-separated");
  AddMessageNumber(AddCommand(app, "show", "a message's text and attachments", options, TCliCommand::Show), options);
  CLI::App* save = AddCommand(app, "save", "copy a message's attachments into DIR", options, TCliCommand::Save);
  AddMessageNumber(save, options);
  save->add_option("DIR", options.Dir, "target folder")->required();
  AddMessageNumber(AddCommand(app, "raw", "a message as the server sends it", options, TCliCommand::Raw), options);
  // --maildir exists only under sync. It is also in kValueOptions, so UnknownCommand skips its
  // value.
  AddCommand(app, "sync", "fetch every message the local store lacks (deletes nothing)", options, TCliCommand::Sync)
      ->add_option("--maildir", options.Maildir, "write the messages to this Maildir instead of the store's own");
  AddCommand(app, "open", "show a saved message file", options, TCliCommand::Open)
      ->add_option("FILE", options.File, "message file")->required()->check(CLI::ExistingFile);
  CLI::App* extract =
      AddCommand(app, "extract", "copy a saved message file's attachments into DIR", options, TCliCommand::Extract);
  extract->add_option("FILE", options.File, "message file")->required()->check(CLI::ExistingFile);
  extract->add_option("DIR", options.Dir, "target folder")->required();
}

}  // namespace

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TCliOptions options;
  CLI::App app("Reads a POP3 mailbox without a window. The password comes from MAILREADER_PASSWORD or a prompt.",
               "mailreader-cli");
  AddConnectionOptions(app, options.Connection);
  app.add_flag("--json", options.Json, "JSON output");
  app.add_flag("--keep", options.Keep,
               "show, open: keep the attachments' temporary files and print their paths (else removed at the end)");
  app.add_option("--store", options.StoreDir,
                 "folder of the local stores (default: StoreDir of the settings file, else "
                 "$XDG_CACHE_HOME/mailreader)");
  app.add_flag("--offline", options.Offline, "list, show, save, raw, count: read the local store, not the server");
  app.add_flag("--no-store", options.NoStore,
               "keep no local copies: list and read from the server only (also UseStore=false in the settings file)");
  AddCommands(app, options);
  // Zero subcommands, or more than one, make the parse fail with exit 2.
  app.require_subcommand(1);

  // CLI11 wants the arguments without the program name, last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // After reversal the program name is last, and pop_back drops it.
  if (!reversed.empty()) reversed.pop_back();
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    // Help goes to out, not err, and is no failure.
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    // When the misplaced word can be found, the message names it instead of giving CLI11's generic
    // text.
    const std::optional<std::string> unknown = UnknownCommand(args);
    const std::string reason = unknown ? "unknown command: " + *unknown : std::string(e.what());
    // The reason may quote what the user typed, so it goes through TerminalText like other text
    // for the terminal.
    err << "mailreader-cli: " << TerminalText(reason) << "\n" << "Run with --help for more information.\n";
    return {std::nullopt, kUsageError};
  }
  // The default comes from the TLS mode only when --port was absent. So "--port 110 --tls
  // implicit" keeps 110.
  if (app.count("--port") == 0) options.Connection.Port = ProposedPort(options.Connection.TLS, TIdPOP3::kDefaultPort);
  // Both select the output format, and CLI11 was not told they conflict, so the check is made
  // here.
  if (options.Tsv && options.Json) {
    err << "mailreader-cli: --tsv and --json exclude each other\n";
    return {std::nullopt, kUsageError};
  }
  if (options.Offline && options.NoStore) {
    err << "mailreader-cli: --offline reads the store; --no-store excludes it\n";
    return {std::nullopt, kUsageError};
  }
  // sync copies from the server into the store, so it has nothing to do offline.
  if (options.Offline && options.Command == TCliCommand::Sync) {
    err << "mailreader-cli: sync needs the server; --offline excludes it\n";
    return {std::nullopt, kUsageError};
  }
  return {options, 0};
}

// Open and Extract read a saved message file; every other command talks to the server, and only
// those can trigger the TLS warning.
bool NeedsServer(TCliCommand command) { return command != TCliCommand::Open && command != TCliCommand::Extract; }

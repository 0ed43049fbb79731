#pragma once
// The command line of mailreader-cli:
//
//   mailreader-cli [--host HOST] [--port N] [--user NAME] [--apop]
//                  [--tls none|stls|implicit] [--ca-file FILE] [--insecure] [--timeout SECONDS]
//                  [--store DIR] [--offline] [--no-store] [--keep] [--json] COMMAND ...
//
// Commands: count | list [--tsv] | show N | save N DIR | raw N |
// sync [--maildir DIR] | open FILE | extract FILE DIR. Options of the connection may stand before or after the
// command. A host or user name not given here comes from the window's
// settings file (see CliSettings.h).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pop3/IdPOP3.h"

// Where and how to log in. New connection settings (TLS, a CA file) go here
// and into AddConnectionOptions only.
struct TConnectionOptions {
  std::string Host;
  int Port = 110;
  std::string User;
  bool APOP = false;
  TIdTLSMode TLS = TIdTLSMode::None;  // --tls; implicit TLS without --port uses 995
  std::string CAFile;                 // --ca-file; empty: the system's CA store
  bool VerifyPeer = true;             // --insecure turns the certificate check off
  // --timeout: give up after this long without a byte from the server; 0
  // waits for ever. The connect has its own limit.
  int TimeoutSeconds = kDefaultTimeoutSeconds;
  static constexpr int kDefaultTimeoutSeconds = 60;
};

enum class TCliCommand { Count, List, Show, Save, Raw, Sync, Open, Extract };

struct TCliOptions {
  TConnectionOptions Connection;
  bool Json = false;
  bool Tsv = false;          // list only
  TCliCommand Command = TCliCommand::Count;
  int Number = 0;            // show, save, raw: the message number
  std::string File;          // open, extract: the message file
  std::string Dir;           // save, extract: where attachments go
  bool Keep = false;         // show, open: the attachments' files outlive the command
  // --store: the root of the local stores; empty: StoreDir of the settings
  // file, else the default (store/IdMailStore.h).
  std::string StoreDir;
  bool Offline = false;      // --offline: read the store only, no server
  bool NoStore = false;      // --no-store: neither read nor write the store
  std::string Maildir;       // sync --maildir: the Maildir to write to
};

// The outcome of parsing: options to run, or an exit status (0 after --help,
// 2 for wrong usage) with the text already written to out or err.
struct TParsedCommandLine {
  std::optional<TCliOptions> Options;
  int ExitStatus = 0;
};

// Parses argv (argv[0] is the program). Never throws.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Whether the command talks to a POP3 server (open and extract do not).
bool NeedsServer(TCliCommand command);

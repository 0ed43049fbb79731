#pragma once
// Running mailreader-cli in process, as a test sees it: exit status, standard
// output and standard error. The fixture gives every run a private settings
// folder, temporary folder and password, so nothing of the user's leaks in.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cli/CliTestFiles.h"
#include "support/ScriptedPop3Server.h"

struct TCliResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// args without the program name.
TCliResult RunCli(const std::vector<std::string>& args);

// The greeting and the login of CliTest's user alice and password, then
// commands, then QUIT (unless quit is false).
Pop3Script LoggedInSession(const Pop3Script& commands, bool quit = true);
// LoggedInSession(commands), QUIT answered.
Pop3Script LoggedInSessionSayingBye(const Pop3Script& commands);

class CliTest : public ::testing::Test {
public:
  static constexpr const char* kPassword = "s3cr3t-Pa55";  // MAILREADER_PASSWORD of every run
protected:
  void SetUp() override;
  void TearDown() override;
  // --host 127.0.0.1 --port PORT --user alice --no-store, then args (the
  // scripts of these tests play no UIDL; the store's tests say so).
  static std::vector<std::string> Against(int port, std::vector<std::string> args);
  // Runs args against a scripted server playing script (no server when the
  // script is empty) and expects the server to have seen the whole script.
  static TCliResult RunWithServer(const Pop3Script& script, const std::vector<std::string>& args);

  TTempDir home;  // XDG_CONFIG_HOME, XDG_CACHE_HOME (cache/) and TMPDIR (attachments) live here
};

/*
 * Runs the program in the test process, and prepares the fixture and its POP3 scripts. RunCli puts
 * the program name first and returns the status along with the captured output and error text.
 * SetUp points the settings, cache and temporary folders at the fixture's folder and sets the
 * password; TearDown clears them. Against puts the connection options before a command.
 * RunWithServer starts a scripted server only when there is a script and checks that the server
 * played all of it.
 */
#include "cli/CliRun.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/cli/CliMain.h"
#include "support/Pop3Sessions.h"

TCliResult RunCli(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"mailreader-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::ostringstream out, err;
  TCliResult result;
  result.Status = RunMailreaderCli(argv, out, err);
  result.Out = out.str();
  result.Err = err.str();
  return result;
}

void CliTest::SetUp() {
  // tmp is created before TMPDIR points at it.
  std::filesystem::create_directories(home.Path() + "/tmp");
  setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
  setenv("XDG_CACHE_HOME", (home.Path() + "/cache").c_str(), 1);
  setenv("TMPDIR", (home.Path() + "/tmp").c_str(), 1);
  setenv("MAILREADER_PASSWORD", kPassword, 1);
}

void CliTest::TearDown() {
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_CACHE_HOME");
  unsetenv("TMPDIR");
  unsetenv("MAILREADER_PASSWORD");
}

Pop3Script LoggedInSession(const Pop3Script& commands, bool quit) {
  using namespace pop3script;
  // The login uses kPassword, the same password SetUp puts in MAILREADER_PASSWORD.
  Pop3Script script = LoginScript(CliTest::kPassword);
  script.insert(script.end(), commands.begin(), commands.end());
  // quit is false for runs that end before they say QUIT.
  if (quit) script.push_back(Expect("QUIT"));
  return script;
}

Pop3Script LoggedInSessionSayingBye(const Pop3Script& commands) {
  Pop3Script script = LoggedInSession(commands);
  script.push_back(pop3script::Say("+OK bye\r\n"));
  return script;
}

TCliResult CliTest::RunWithServer(const Pop3Script& script, const std::vector<std::string>& args) {
  if (script.empty()) return RunCli(args);
  ScriptedPop3Server server(script);
  const TCliResult result = RunCli(Against(server.Port(), args));
  // Finish returns an empty string only when the server played the whole script.
  EXPECT_EQ("", server.Finish());
  return result;
}

std::vector<std::string> CliTest::Against(int port, std::vector<std::string> args) {
  std::vector<std::string> all{"--host", "127.0.0.1", "--port", std::to_string(port), "--user", "alice", "--no-store"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

/*
 * Fills in what the command line leaves out: host and user name from the [General] section of the
 * settings file, the display's fallback charset, and the password from the environment or a
 * /dev/tty prompt. A scoped guard turns echo off and hands the saved settings to the signal
 * handlers, so both a normal return and an ending signal restore it.
 */
#include "app/cli/CliSettings.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <termios.h>
#include <unistd.h>

#include "app/cli/IniFile.h"
#include "app/cli/CliSignals.h"
#include "app/cli/CliTexts.h"
#include "app/common/DisplayText.h"
#include "app/common/TerminalText.h"
#include "headers/IdException.h"

namespace {

constexpr const char* kPasswordVariable = "MAILREADER_PASSWORD";

// An empty variable counts as unset: XDG_CONFIG_HOME set to "" falls back to $HOME/.config, and an
// unset or empty HOME to ./.config.
std::string EnvironmentOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// Restores the terminal's echo however the prompt ends.
class TEchoOff {
public:
  explicit TEchoOff(int fd) : fd_(fd) {
    // When fd is not a terminal tcgetattr fails, and the guard then neither changes nor restores
    // anything.
    active_ = tcgetattr(fd_, &saved_) == 0;
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Registered before echo goes off, so a signal never finds echo off with no saved settings to
    // put back.
    RestoreTerminalOnSignal(fd_, saved_);  // Ctrl-C at the prompt gets its echo back too
    tcsetattr(fd_, TCSAFLUSH, &quiet);
  }
  ~TEchoOff() {
    if (!active_) return;
    tcsetattr(fd_, TCSAFLUSH, &saved_);
    ForgetTerminal();
  }
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

private:
  int fd_;
  bool active_ = false;
  termios saved_{};
};

// One line from the terminal, without its line end.
std::string ReadTerminalLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  // Reading also stops at end of input or a read error; a carriage return from a terminal sending
  // CR LF is dropped.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::string SettingsFilePath() {
  const std::string config = EnvironmentOr("XDG_CONFIG_HOME", EnvironmentOr("HOME", ".") + "/.config");
  return config + "/mailreader/mailreader.conf";
}

void ApplyStoredSettings(TConnectionOptions& connection, const std::string& settingsPath) {
  // The file is read only when one of the two is missing, and a value given on the command line is
  // never overwritten.
  if (!connection.Host.empty() && !connection.User.empty()) return;
  std::ifstream file(settingsPath);
  if (!file) return;
  const TIniSection general = ReadIniSection(file, "General");
  auto fill = [&general](std::string& target, const char* key) {
    const auto found = general.find(key);
    if (target.empty() && found != general.end()) target = found->second;
  };
  fill(connection.Host, "ServerHost");
  fill(connection.User, "ServerUsername");
}

void ApplyDisplaySettings(const std::string& settingsPath) {
  // Reset first, so a missing file or key leaves the default, not a value from an earlier call.
  SetFallbackCharset({});
  std::ifstream file(settingsPath);
  if (!file) return;
  const TIniSection general = ReadIniSection(file, "General");
  const auto found = general.find("FallbackCharset");
  if (found != general.end()) SetFallbackCharset(found->second);
}

std::string ObtainPassword(const std::string& user) {
  // Unlike EnvironmentOr, a set but empty variable is taken as an empty password.
  if (const char* password = std::getenv(kPasswordVariable)) return password;
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) throw EIdException(CliText::NoPassword);
  const std::string prompt = "Password for " + TerminalText(user) + ": ";
  std::string password;
  {
    TEchoOff echoOff(tty);
    (void)!write(tty, prompt.data(), prompt.size());
    password = ReadTerminalLine(tty);
  }
  (void)!write(tty, "\n", 1);
  close(tty);
  return password;
}

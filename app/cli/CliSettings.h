#pragma once
// Where mailreader-cli finds what the command line leaves out: the server and
// user name in the window's settings file, the password in the environment or
// at a prompt. The password is never taken from an argument and never printed.
#include <string>

#include "app/cli/CliOptions.h"

// The window's settings file: $XDG_CONFIG_HOME/mailreader/mailreader.conf,
// with ~/.config when XDG_CONFIG_HOME is unset or empty.
std::string SettingsFilePath();

// Fills an empty Host and User from ServerHost and ServerUsername under
// [General] of the settings file, when it has them. Never throws.
void ApplyStoredSettings(TConnectionOptions& connection, const std::string& settingsPath);

// The charset for 8-bit text that declares none and is not UTF-8, from
// FallbackCharset under [General] of the settings file (Big5 without it), as
// the window reads it. Never throws.
void ApplyDisplaySettings(const std::string& settingsPath);

// MAILREADER_PASSWORD when set; otherwise asks on the terminal (/dev/tty)
// with echo switched off. Raises EIdException when there is neither.
std::string ObtainPassword(const std::string& user);

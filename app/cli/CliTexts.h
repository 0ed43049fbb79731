#pragma once
// The command line's own messages (the library's come from
// headers/IdResourceStrings.h).
namespace CliText {
inline constexpr const char* NoPassword = "No password: set MAILREADER_PASSWORD or run on a terminal";
inline constexpr const char* NoHost = "No server: give --host or set ServerHost in %s";
inline constexpr const char* CannotSave = "Cannot save \"%s\" in \"%s\": %s";
inline constexpr const char* CannotRead = "Cannot read \"%s\": %s";
inline constexpr const char* UnverifiedServer =
    "mailreader-cli: warning: the server's certificate is not checked (--insecure)";
inline constexpr const char* EmptyMailbox = "信箱內沒有郵件";
inline constexpr const char* MessageFailed = "message %d: %s";
inline constexpr const char* MessagesFailed = "%d of %d messages could not be listed";
}  // namespace CliText

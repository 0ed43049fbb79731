/*
 * The command line's messages, several of them printf-style formats whose %s and %d slots the
 * caller fills in the order they appear.
 */
#pragma once
// The command line's own messages (the library's come from
// headers/IdResourceStrings.h).
namespace CliText {
inline constexpr const char* NoPassword = "No password: set MAILREADER_PASSWORD or run on a terminal";
// %s takes the path of the settings file.
inline constexpr const char* NoHost = "No server: give --host or set ServerHost in %s";
inline constexpr const char* CannotSave = "Cannot save \"%s\" in \"%s\": %s";
inline constexpr const char* CannotRead = "Cannot read \"%s\": %s";
inline constexpr const char* UnverifiedServer =
    "mailreader-cli: warning: the server's certificate is not checked (--insecure)";
inline constexpr const char* EmptyMailbox = "信箱內沒有郵件";
inline constexpr const char* MessageFailed = "message %d: %s";
// The failed count comes first, then the total: "3 of 120 messages could not be listed".
inline constexpr const char* MessagesFailed = "%d of %d messages could not be listed";
// The requested number first, then how many messages the mailbox holds.
inline constexpr const char* NoSuchMessage = "message %d does not exist (the mailbox holds %d)";
inline constexpr const char* ImpossibleSize = "Server error: a size of %s octets for message %d is impossible";
inline constexpr const char* ServerSilent =
    "The server sent nothing for %d seconds; giving up (--timeout SECONDS waits longer, 0 for ever)";
inline constexpr const char* CannotWriteOutput = "Cannot write the output: %s";
inline constexpr const char* LimitReached =
    "Note: this message passes the reader's limits (parts, nesting or part headers); what lies beyond them is shown as plain text";
// Appended to a listed row; its two leading blanks match the separators between the row's fields.
inline constexpr const char* GoneMark = "  (no longer on the server)";
// The user name first, then host and port.
inline constexpr const char* NothingStored =
    "Nothing is stored for %s at %s:%d yet: connect once without --offline, or run sync";
inline constexpr const char* NotStored =
    "message %d is not stored (the store lists %d): read it once online, or run sync";
// Four counts in this order: fetched now, already stored, lacking a unique id, refused by the
// store.
inline constexpr const char* SyncDone = "%d fetched, %d stored before, %d without a unique id, %d refused";
inline constexpr const char* SyncWithoutIds = "The server gives no unique ids (UIDL): nothing can be stored";
}  // namespace CliText

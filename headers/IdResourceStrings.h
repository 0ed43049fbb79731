/*
 * Holds every fixed user-facing text as a constexpr C string in namespace RSIdText, grouped by the
 * area that raises it; callers use the format texts with arguments that match their placeholders
 * in order and type.
 */
#pragma once
// The fixed message texts of the library, in one table. Texts with a
// placeholder are printf formats. They are shown to users byte for byte.
namespace RSIdText {
// Connection
inline constexpr const char* NotConnected = "Not Connected";
inline constexpr const char* ConnectionClosedGracefully = "Connection Closed Gracefully.";
inline constexpr const char* ReadTimeout = "Read Timeout";
inline constexpr const char* MaxLineLengthExceeded = "Max line length exceeded.";
inline constexpr const char* NotEnoughDataInBuffer = "Not enough data in buffer.";
inline constexpr const char* ObjectTypeNotSupported = "Object type not supported.";
inline constexpr const char* AlreadyConnected = "Already connected.";
inline constexpr const char* ConnectTimeout = "Connect timed out.";
// Takes an int error number, then a reason text, which starts on a new line after the CR LF.
inline constexpr const char* SocketError = "Socket Error # %d\r\n%s";
inline constexpr const char* StatusDisconnected = "Disconnected.";
inline constexpr const char* StatusResolving = "Resolving hostname %s.";
inline constexpr const char* StatusConnecting = "Connecting to %s.";
inline constexpr const char* StatusConnected = "Connected.";
inline constexpr const char* StatusDisconnecting = "Disconnecting.";
// Passes a caller's own status text through unchanged; using it as the format keeps any "%" in
// that text printed instead of read as a conversion.
inline constexpr const char* StatusText = "%s";
inline constexpr const char* AntiFreezeOnlyOne = "Only one TIdAntiFreeze can exist per program.";
// Takes a text first, then an int, in that order.
inline constexpr const char* EndOfStream = "End of stream: %s at %d";
// Both placeholders are ints: the line limit first, then the byte limit.
inline constexpr const char* ReplyTooLong = "Reply too long: more than %d lines or %d bytes";
inline constexpr const char* UnsafeCommandLine = "Command not sent: it holds a CR, LF or NUL byte.";
// TLS (a reason, when there is one, follows after ": ")
inline constexpr const char* TLSSetupFailed = "TLS setup failed";
// Takes the CA file path as its one text argument.
inline constexpr const char* TLSCAFileFailed = "Cannot load CA file \"%s\"";
inline constexpr const char* TLSHandshakeFailed = "TLS handshake failed";
inline constexpr const char* TLSCertificateVerifyFailed = "certificate verify failed";
inline constexpr const char* TLSHandshakeTimedOut = "timed out";
inline constexpr const char* TLSConnectionClosed = "connection closed by the peer";
inline constexpr const char* TLSError = "TLS error";
inline constexpr const char* TLSHandlerMissing = "TLS needs a TLS socket handler";
// POP3
inline constexpr const char* POP3UnrecognizedResponseHeader = "Unrecognized POP3 Response Header:";
inline constexpr const char* POP3NoTimestamp = "Server do not support APOP (no timestamp)";
inline constexpr const char* POP3DigestFailed = "MD5 digest failed.";
inline constexpr const char* POP3STLSRefused = "Server refused STLS";
// The size goes in as a text argument, not a number, so any figure can be shown, however large.
inline constexpr const char* POP3ImpossibleSize = "Server error: a size of %s octets is impossible";
inline constexpr const char* POP3CountBeyondList = "Message count in STAT reply beyond LIST reply";
inline constexpr const char* POP3ListBeyondCount = "LIST reply longer than the STAT count";
// The 65536 is fixed in the text, not a placeholder.
inline constexpr const char* POP3CapaTooLong = "CAPA reply longer than 65536 bytes";
inline constexpr const char* POP3UidlBeyondCount = "UIDL reply longer than the STAT count";
inline constexpr const char* POP3ReplyBeyondSize = "Reply longer than the message's LIST size";
inline constexpr const char* POP3ReplyBeyondLimit = "Reply longer than the largest message this reader takes";
inline constexpr const char* POP3CommandNotAllowed = "Command not sent: this client only reads mail";
// Messages
inline constexpr const char* CanNotCreateMessagePart =
    "TIdMessagePart can not be created.  Use descendant classes. ";
inline constexpr const char* MessageEncoderNotFound = "Message encoder not found";
inline constexpr const char* UnknownMessagePartType = "Unknown Message Part Type.";
inline constexpr const char* UnrecognizedUUEEncodingScheme = "Unrecognized UUE encoding scheme.";
inline constexpr const char* UnevenSizeInDecodeToStream = "Uneven size in DecodeToStream.";
inline constexpr const char* EmailParseAtOutsideAddress = "@ Outside address";
inline constexpr const char* FailedTimeZoneInfo = "Failed attempting to retrieve time zone information.";
// Platform errors
inline constexpr const char* InvalidInteger = "'%s' is not a valid integer value";
// Takes the out-of-range index as an int.
inline constexpr const char* ListIndexError = "List index out of bounds (%d)";
// Takes the file name first, then the system's reason.
inline constexpr const char* FCreateError = "Cannot create file \"%s\". %s";
// Takes two type names: the one being assigned, then the one it is assigned to.
inline constexpr const char* AssignError = "Cannot assign a %s to a %s";
inline constexpr const char* DateEncodeError = "Invalid argument to date encode";
inline constexpr const char* TimeEncodeError = "Invalid argument to time encode";
// A text part kept in a file that cannot be read back (path, system reason).
inline constexpr const char* CannotReadFile = "Cannot read \"%s\": %s";
}  // namespace RSIdText

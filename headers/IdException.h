#pragma once
// The exception tree of the mail library.
//
// Every failure is an exception. `Exception` stands for the platform's base
// exception class (it carries a message text); the mail classes raise
// `EIdException` or one of its descendants. Message texts are fixed: they are
// the ones collected in IdResourceStrings.h, and the window shows them to the
// user as they are, so never reword them.
#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

// Platform errors that the library lets through unchanged.
class EConvertError : public Exception { using Exception::Exception; };      // "'%s' is not a valid integer value"
class EListError : public Exception { using Exception::Exception; };         // "List index out of bounds (%d)"
class EFCreateError : public Exception { using Exception::Exception; };      // "Cannot create file \"%s\". %s"
class EAssignError : public Exception { using Exception::Exception; };       // "Cannot assign a %s to a %s"

class EIdException : public Exception { using Exception::Exception; };
class EIdSilentException : public EIdException { using EIdException::EIdException; };

// Connection
class EIdConnClosedGracefully : public EIdSilentException { using EIdSilentException::EIdSilentException; };
class EIdTCPConnectionError : public EIdException { using EIdException::EIdException; };
class EIdNotConnected : public EIdTCPConnectionError { using EIdTCPConnectionError::EIdTCPConnectionError; };
class EIdNotEnoughDataInBuffer : public EIdTCPConnectionError { using EIdTCPConnectionError::EIdTCPConnectionError; };
class EIdObjectTypeNotSupported : public EIdTCPConnectionError { using EIdTCPConnectionError::EIdTCPConnectionError; };
class EIdReadTimeout : public EIdException { using EIdException::EIdException; };
class EIdReadLnMaxLineLengthExceeded : public EIdException { using EIdException::EIdException; };
class EIdReplyTooLong : public EIdException { using EIdException::EIdException; };
class EIdAlreadyConnected : public EIdException { using EIdException::EIdException; };
class EIdConnectTimeout : public EIdException { using EIdException::EIdException; };
class EIdConnectException : public EIdException { using EIdException::EIdException; };
class EIdClosedSocket : public EIdException { using EIdException::EIdException; };
class EIdEndOfStream : public EIdException { using EIdException::EIdException; };
// A command the connection would not send: a line break or NUL inside a
// command line, or (POP3) a command that is not one of the reading commands.
class EIdCommandRefused : public EIdException { using EIdException::EIdException; };

// TLS: a handshake or a record that failed; the peer's certificate refused;
// a server that would not start TLS when asked to.
class EIdTLSError : public EIdException { using EIdException::EIdException; };
class EIdTLSVerifyError : public EIdTLSError { using EIdTLSError::EIdTLSError; };
class EIdTLSRefused : public EIdTLSError { using EIdTLSError::EIdTLSError; };

// A failed socket call: carries the system error number.
class EIdSocketError : public EIdException {
public:
  EIdSocketError(int lastError, std::string message)
      : EIdException(std::move(message)), lastError_(lastError) {}
  int LastError() const noexcept { return lastError_; }

private:
  int lastError_;
};

// A reply code the caller did not allow: carries the code, the message is the
// server's text lines, each followed by CR LF.
class EIdProtocolReplyError : public EIdException {
public:
  EIdProtocolReplyError(int replyErrorCode, std::string message)
      : EIdException(std::move(message)), replyErrorCode_(replyErrorCode) {}
  int ReplyErrorCode() const noexcept { return replyErrorCode_; }

private:
  int replyErrorCode_;
};

// Messages and header values
class EIdMessageException : public EIdException { using EIdException::EIdException; };
class EIdCanNotCreateMessagePart : public EIdMessageException { using EIdMessageException::EIdMessageException; };
class EIdEmailParseError : public EIdMessageException { using EIdMessageException::EIdMessageException; };
class EIdFailedToRetreiveTimeZoneInfo : public EIdException { using EIdException::EIdException; };

#pragma once
// The client side of a POP3 session (RFC 1939): greeting, capabilities
// (CAPA, RFC 2449), USER/PASS or APOP login, STAT, LIST, QUIT.
//
//   TIdPOP3 pop3;
//   pop3.Host = "mail.example.org";
//   pop3.Username = "alice";
//   pop3.Password = secret;
//   pop3.OpenSession();           // connect, greeting, login
//   int count = pop3.CountMessages();
//   int size = pop3.MessageSize(1);
//   pop3.CloseSession();          // QUIT, close
//
// Fetching: FetchHeader (TOP n 0) and FetchMessage (RETR n) read a message
// through the reading operations of TIdMessageClient; IdPOP3Listing.h lists
// a whole mailbox.
//
// Capabilities: after the greeting, and again once STLS has made the session
// TLS (RFC 2595: what was announced in the clear cannot be trusted), the
// session asks "CAPA" and keeps the list. A server that answers "-ERR" (an
// RFC 1939 server without CAPA) has no capabilities; nothing else changes.
//
// Replies: one status line each, "+OK" (any letter case) becomes NumericCode 1 in LastReply(),
// "-ERR" becomes 2; all checks allow 1 only. A refused command raises
// EIdProtocolReplyError with code 2 and the server's text; a reply tagged
// neither raises EIdException "Unrecognized POP3 Response Header:" LF and the
// reply's text in double quotes. Connection failures pass on as the
// connection raises them. The password is only ever sent in the PASS command
// (or hashed into the APOP digest); it appears in no message or status text
// of this class.
//
// Encryption (TLS, Port and the settings below): with TIdTLSMode::Implicit the
// session is TLS from the first byte (POP3S; set Port to kDefaultTLSPort);
// with TIdTLSMode::Stls the plain greeting is followed by "STLS" (RFC 2595)
// and the TLS handshake before any login command. Either way the server's
// certificate is checked (VerifyPeer, CAFile) before a user name or password
// leaves the machine. Failures:
//   EIdTLSRefused "Server refused STLS: <server's text>" (QUIT follows; no login)
//   EIdTLSVerifyError "TLS handshake failed: certificate verify failed: <why>"
//   EIdTLSError "TLS handshake failed: <reason>" and the rest of the TLS
//   socket handler's failures (platform/IdSSLIOHandlerSocket.h)
//   EIdTLSError "TLS needs a TLS socket handler" when TLS is asked for on a
//   connection whose assigned IOHandler is not a TIdSSLIOHandlerSocket.
// A failed handshake closes the socket: nothing, not even QUIT, follows it.
//
// Read-only by construction: every byte the client writes passes
// CheckOutgoing, which lets through only whole CR LF lines whose command is
// one of ReadingCommands (USER, PASS, APOP, STLS, CAPA, STAT, LIST, UIDL,
// TOP, RETR, NOOP, QUIT); anything else (DELE, RSET, a line without its
// CR LF) raises EIdCommandRefused "Command not sent: this client only reads
// mail" before a byte reaches the socket. A user name or password holding
// CR, LF or NUL is refused the same way (WriteLine), so it cannot carry a
// second command.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "message/IdMessageClient.h"

// How a POP3 session is encrypted.
enum class TIdTLSMode {
  None,      // plain TCP: the password crosses the network in the clear
  Implicit,  // TLS from the first byte (POP3S, usually port 995)
  Stls,      // plain greeting, then STLS and TLS before the login (port 110)
};

// The answer to RETR or TOP of a message that LIST gave listedSize (-1: not
// known), from after its "+OK" for as long as this lives: at most
// MessageAnswerBytes(listedSize) bytes (headers/IdBudget.h), else EIdException
// "Reply longer than the message's LIST size" (or "Reply longer than the
// largest message this reader takes" past the bound of every answer), and
// the pace of TIdAnswerBudget.
class TIdMessageAnswer : public TIdAnswerBudget {
public:
  TIdMessageAnswer(TIdTCPConnection& connection, std::int64_t listedSize);
};

class TIdPOP3 : public TIdMessageClient {
public:
  static constexpr int kDefaultPort = 110;
  // The usual port of implicit TLS (POP3S).
  static constexpr int kDefaultTLSPort = 995;
  // The reply codes the tags are turned into.
  static constexpr TIdReplyCode kReplyOK = 1;
  static constexpr TIdReplyCode kReplyERR = 2;
  // Most capability lines kept; a longer answer is read to its end, up to
  // kMaxReplyBytes (headers/IdBudget.h): past it EIdException "CAPA reply
  // longer than 65536 bytes", and the session is closed.
  static constexpr int kMaxCapabilities = 256;

  TIdPOP3();
  // Drops the socket without QUIT.
  ~TIdPOP3() override = default;

  std::string Username;
  std::string Password;
  // Log in with APOP (an MD5 digest of the greeting's timestamp and the
  // password) instead of USER and PASS.
  bool APOP = false;

  // Encryption of the next session; None by default.
  TIdTLSMode TLS = TIdTLSMode::None;
  // Check the server's certificate (chain and host name). Turning it off
  // leaves the session open to a man in the middle; front ends should say so.
  bool VerifyPeer = true;
  // PEM file of the CAs to trust instead of the system's store; empty: the
  // system's store.
  std::string CAFile;

  // Connects (timeout as OpenConnection), reads the greeting and logs in.
  // A connect failure passes on unchanged. Any later failure first closes the
  // session (QUIT when the socket is still open) and then passes on; with APOP
  // and no <timestamp> in the greeting: EIdException
  // "Server do not support APOP (no timestamp)".
  void OpenSession(int timeout = kDefaultConnectTimeout);
  // Sends QUIT when connected (no reply is read), then closes the connection,
  // also when sending failed.
  void CloseSession();
  // STAT: the count before the first blank of the reply text; 0 for an empty
  // text. Raises EConvertError "'%s' is not a valid integer value" when that
  // part is not an integer (also when the text has no blank).
  int CountMessages();
  // LIST number: the size after the first blank of the reply text (the whole
  // text when it has none), -1 when that is not an integer or the text is empty.
  int MessageSize(int number);

  // TOP number 0: reads the header of message number (1-based) into message,
  // which is not cleared first (header lines add to what it holds). Raises
  // EIdProtocolReplyError on "-ERR"; failures while reading pass on. Returns
  // true. The answer is bounded by the message's listedSize (-1: not known),
  // as TIdMessageAnswer says.
  bool FetchHeader(int number, TIdMessage& message, std::int64_t listedSize = -1);
  // RETR number: reads the header and, unless the message ended inside it,
  // the body into message (not cleared first). Returns false, touching
  // nothing, when the server refuses ("-ERR"); failures while reading pass on
  // and message keeps what was stored. The answer is bounded as FetchHeader's.
  bool FetchMessage(int number, TIdMessage& message, std::int64_t listedSize = -1);

  // The capability lines of the open session's last CAPA answer ("TOP",
  // "PIPELINING", "SASL PLAIN", ...; at most kMaxCapabilities kept); empty
  // before a session, after CloseSession and when the server refused CAPA.
  const TStrings& Capabilities() const { return capabilities_; }
  // Whether a capability line's first word is name, letter case ignored.
  bool HasCapability(std::string_view name) const;
  // The text of the session's greeting, after its "+OK".
  const std::string& Greeting() const { return greeting_; }

  // The same as OpenSession / CloseSession.
  void OpenConnection(int timeout = kDefaultConnectTimeout) override;
  void CloseConnection() override;
  // Reads a reply, turns "+OK"/"-ERR" into 1/2 and checks it.
  TIdReplyCode ExpectReply(const TIdReplyCodes& allowedCodes) override;

  // The lines of the multi-line answer (its status read) to a command about
  // every message (LIST, UIDL), up to its ".", each handed to onLine. An
  // answer of more lines than count and kListLinesMargin is none for a
  // mailbox of count messages, and reading on could take for ever:
  // EIdException tooLong, with the rest of the answer unread (the caller
  // closes the connection, DropOutOfStep). The answer keeps the pace of
  // TIdAnswerBudget.
  void ReadMailboxLines(int count, const char* tooLong, const std::function<void(const std::string&)>& onLine);

  // The commands the client may send, in capitals.
  static const std::vector<std::string_view>& ReadingCommands();

  // The APOP digest: 32 lower-case hex digits of MD5(timestamp + password).
  static std::string APOPDigest(const std::string& timestamp, const std::string& password);
  // The <...> timestamp of a greeting text, empty when it has none.
  static std::string GreetingTimestamp(const std::string& greeting);

protected:
  // A POP3 status is one line (RFC 1939): "+OK-..." is not the start of a
  // reply of several lines; its tag is "+OK" as for any reply.
  bool ReplyContinues(const std::string&) const override { return false; }
  // Lets through whole lines of reading commands only (above).
  void CheckOutgoing(std::string_view bytes) override;

private:
  void PrepareIOHandler();
  void StartTLS();
  void AskCapabilities();
  // USER/PASS, or APOP with the timestamp of the greeting's first line.
  void Login(const std::string& greeting);
  std::string FirstReplyLine() const;

  std::string greeting_;
  TStrings capabilities_;
};

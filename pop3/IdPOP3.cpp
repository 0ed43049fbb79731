#include "pop3/IdPOP3.h"

#include <openssl/evp.h>

#include <algorithm>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"
#include "platform/IdSSLIOHandlerSocket.h"

TIdPOP3::TIdPOP3() { Port = kDefaultPort; }

const std::vector<std::string_view>& TIdPOP3::ReadingCommands() {
  static const std::vector<std::string_view> commands = {"USER", "PASS", "APOP", "STLS", "CAPA", "STAT",
                                                         "LIST", "UIDL", "TOP",  "RETR", "NOOP", "QUIT"};
  return commands;
}

namespace {

// The command word of a line: up to its first blank.
std::string_view CommandWord(std::string_view line) { return line.substr(0, line.find(' ')); }

bool IsReadingCommand(std::string_view word) {
  for (const std::string_view allowed : TIdPOP3::ReadingCommands())
    if (SameText(word, allowed)) return true;
  return false;
}

// The refusal names the command word only when it looks like one: a word
// cut out of a broken line could be part of a password.
[[noreturn]] void RefuseCommand(std::string_view word) {
  const bool plain = !word.empty() && word.size() <= 4 &&
                     word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == word.npos;
  throw EIdCommandRefused(plain ? std::string(RSIdText::POP3CommandNotAllowed) + ": " + std::string(word)
                                : std::string(RSIdText::POP3CommandNotAllowed));
}

}  // namespace

// Whole lines only, each a reading command without CR, LF or NUL inside;
// checked all before anything of a batch is sent.
void TIdPOP3::CheckOutgoing(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) RefuseCommand({});
    const std::string_view line = bytes.substr(0, end);
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      throw EIdCommandRefused(RSIdText::UnsafeCommandLine);
    if (!IsReadingCommand(CommandWord(line))) RefuseCommand(CommandWord(line));
    bytes.remove_prefix(end + 2);
  }
}

void TIdPOP3::OpenConnection(int timeout) { OpenSession(timeout); }

void TIdPOP3::CloseConnection() { CloseSession(); }

TIdReplyCode TIdPOP3::ExpectReply(const TIdReplyCodes& allowedCodes) {
  ReadReply();
  TIdRFCReply& reply = LastReply();
  if (SameText(reply.TextCode(), "+OK")) {
    reply.SetNumericCode(kReplyOK);
  } else if (SameText(reply.TextCode(), "-ERR")) {
    reply.SetNumericCode(kReplyERR);
  } else {
    throw EIdException(std::string(RSIdText::POP3UnrecognizedResponseHeader) + "\n\"" + reply.Text().Text() + "\"");
  }
  return CheckReply(static_cast<TIdReplyCode>(reply.NumericCode()), allowedCodes);
}

void TIdPOP3::OpenSession(int timeout) {
  PrepareIOHandler();
  TIdTCPClient::OpenConnection(timeout);
  try {
    ExpectReply({kReplyOK});
    // APOP's timestamp is the greeting's, also when CAPA and STLS reply in
    // between.
    greeting_ = FirstReplyLine();
    AskCapabilities();
    if (TLS == TIdTLSMode::Stls) {
      StartTLS();
      AskCapabilities();
    }
    Login(greeting_);
  } catch (...) {
    try {
      CloseSession();
    } catch (...) {
      // The failure that ended the session is the one to report.
    }
    throw;
  }
}

// A session creates a TLS-capable handler, so that a handler left from an
// earlier session can always take the current TLS settings. An assigned
// handler of another kind is fine without TLS.
void TIdPOP3::PrepareIOHandler() {
  if (!IOHandler()) AdoptIOHandler(std::make_unique<TIdSSLIOHandlerSocket>(), true);
  auto* tls = dynamic_cast<TIdSSLIOHandlerSocket*>(IOHandler());
  if (!tls) {
    if (TLS != TIdTLSMode::None) throw EIdTLSError(RSIdText::TLSHandlerMissing);
    return;
  }
  if (tls->Connected()) return;  // OpenConnection refuses an open connection
  tls->ImplicitTLS = TLS == TIdTLSMode::Implicit;
  tls->VerifyPeer = VerifyPeer;
  tls->CAFile = CAFile;
}

// RFC 2595: STLS, "+OK", the handshake. Bytes the server sent after its
// "+OK" came before the encryption and are dropped unread.
void TIdPOP3::StartTLS() {
  if (SendCommand("STLS", TIdReplyCodes{}) != kReplyOK) {
    const std::string text = Trim(FirstReplyLine());
    throw EIdTLSRefused(text.empty() ? std::string(RSIdText::POP3STLSRefused)
                                     : std::string(RSIdText::POP3STLSRefused) + ": " + text);
  }
  ClearInput();
  WithIOHandler([](TIdIOHandler& handler) {
    auto* tls = dynamic_cast<TIdSSLIOHandlerSocket*>(&handler);
    if (!tls) throw EIdTLSError(RSIdText::TLSHandlerMissing);
    tls->StartTLS();
  });
}

// RFC 2449: "+OK" and one capability per line up to ".", or "-ERR" from a
// server that has no CAPA. The list is read to its end in either case, so
// the session stays in step; a list is a few hundred bytes, one longer than
// a reply of several lines may be (kMaxReplyBytes) is no list.
void TIdPOP3::AskCapabilities() {
  capabilities_.Clear();
  if (SendCommand("CAPA", TIdReplyCodes{}) != kReplyOK) return;
  const TIdAnswerBudget answer(*this, static_cast<std::int64_t>(kMaxReplyBytes), RSIdText::POP3CapaTooLong);
  for (std::string line = ReadLine(); line != "."; line = ReadLine()) {
    if (capabilities_.Count() < kMaxCapabilities) capabilities_.Add(Trim(line));
  }
}

bool TIdPOP3::HasCapability(std::string_view name) const {
  for (const std::string& line : capabilities_) {
    const std::string_view word = std::string_view(line).substr(0, line.find(' '));
    if (SameText(word, name)) return true;
  }
  return false;
}

void TIdPOP3::Login(const std::string& greeting) {
  if (!APOP) {
    SendCommand("USER " + Username, kReplyOK);
    SendCommand("PASS " + Password, kReplyOK);
    return;
  }
  const std::string timestamp = GreetingTimestamp(greeting);
  if (timestamp.empty()) throw EIdException(RSIdText::POP3NoTimestamp);
  SendCommand("APOP " + Username + " " + APOPDigest(timestamp, Password), kReplyOK);
}

void TIdPOP3::CloseSession() {
  capabilities_.Clear();
  try {
    if (IsConnected()) WriteLine("QUIT");
  } catch (...) {
    TIdTCPClient::CloseConnection();
    throw;
  }
  TIdTCPClient::CloseConnection();
}

std::string TIdPOP3::FirstReplyLine() const {
  const TStrings& text = LastReply().Text();
  return text.Empty() ? std::string() : text[0];
}

void TIdPOP3::ReadMailboxLines(int count, const char* tooLong,
                                const std::function<void(const std::string&)>& onLine) {
  const std::size_t mostLines = static_cast<std::size_t>(std::max(count, 0)) + kListLinesMargin;
  // The lines bound the answer's length; the budget brings its pace.
  const TIdAnswerBudget answer(*this, -1, nullptr);
  std::size_t lines = 0;
  for (std::string line = ReadLine(); line != "."; line = ReadLine()) {
    if (++lines > mostLines) throw EIdException(tooLong);
    onLine(line);
  }
}

int TIdPOP3::CountMessages() {
  SendCommand("STAT", kReplyOK);
  const std::string text = FirstReplyLine();
  if (text.empty()) return 0;
  const int blank = TextPos(" ", text);
  return StrictInt(std::string_view(text).substr(0, blank > 0 ? static_cast<std::size_t>(blank - 1) : 0));
}

int TIdPOP3::MessageSize(int number) {
  SendCommand("LIST " + std::to_string(number), kReplyOK);
  const std::string text = FirstReplyLine();
  if (text.empty()) return -1;
  const int blank = TextPos(" ", text);
  return IntOrDefault(std::string_view(text).substr(static_cast<std::size_t>(blank)), -1);
}

std::string TIdPOP3::GreetingTimestamp(const std::string& greeting) {
  const int open = TextPos("<", greeting);
  if (open == 0) return std::string();
  const std::string fromOpen = greeting.substr(static_cast<std::size_t>(open - 1));
  const int close = TextPos(">", fromOpen);
  return close == 0 ? std::string() : fromOpen.substr(0, static_cast<std::size_t>(close));
}

std::string TIdPOP3::APOPDigest(const std::string& timestamp, const std::string& password) {
  std::string input = timestamp + password;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool ok = EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr) == 1;
  OPENSSL_cleanse(input.data(), input.size());
  if (!ok) throw EIdException(RSIdText::POP3DigestFailed);
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 0x0F];
  }
  return text;
}

namespace {

const char* MessageAnswerBeyondText(std::int64_t listedSize) {
  return listedSize < 0 || MessageAnswerBytes(listedSize) == kMaxMessageAnswerBytes ? RSIdText::POP3ReplyBeyondLimit
                                                                                     : RSIdText::POP3ReplyBeyondSize;
}

}  // namespace

TIdMessageAnswer::TIdMessageAnswer(TIdTCPConnection& connection, std::int64_t listedSize)
    : TIdAnswerBudget(connection, MessageAnswerBytes(listedSize), MessageAnswerBeyondText(listedSize)) {}

bool TIdPOP3::FetchHeader(int number, TIdMessage& message, std::int64_t listedSize) {
  SendCommand("TOP " + std::to_string(number) + " 0", kReplyOK);
  const TIdMessageAnswer answer(*this, listedSize);
  // "." as the terminator: the blank line after the header does not stop the
  // reading, so the whole reply is consumed.
  ReadMessageHeader(message, ".");
  return true;
}

bool TIdPOP3::FetchMessage(int number, TIdMessage& message, std::int64_t listedSize) {
  if (SendCommand("RETR " + std::to_string(number)) == kReplyOK) {
    const TIdMessageAnswer answer(*this, listedSize);
    // "." instead of the blank line: the message ended inside its header.
    if (ReadMessageHeader(message, std::string()).empty()) ReadMessageBody(message, ".");
  }
  return LastReply().NumericCode() == kReplyOK;
}

#include "platform/IdSSLIOHandlerSocket.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left of a wait of ms that began at start (kWaitForever stays).
int MsLeft(int ms, Clock::time_point start) {
  if (ms == TIdIOHandler::kWaitForever) return ms;
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return spent >= ms ? 0 : static_cast<int>(ms - spent);
}

std::string HandshakeFailure(const std::string& reason) {
  return std::string(RSIdText::TLSHandshakeFailed) + ": " + reason;
}

std::string OrUnknown(std::string reason, int sslError) {
  return reason.empty() ? "SSL error " + std::to_string(sslError) : reason;
}

}  // namespace

TIdSSLIOHandlerSocket::~TIdSSLIOHandlerSocket() { Close(); }

void TIdSSLIOHandlerSocket::ConnectTo(const TIdConnectTarget& target, int timeoutMs) {
  host_ = target.Host;
  TIdIOHandlerSocket::ConnectTo(target, timeoutMs);
}

void TIdSSLIOHandlerSocket::AfterConnect() {
  if (ImplicitTLS) StartTLS();
}

// --- the handshake ----------------------------------------------------------

void TIdSSLIOHandlerSocket::StartTLS() {
  if (!Connected()) throw EIdClosedSocket(RSIdText::StatusDisconnected);
  if (ssl_) return;
  try {
    ctx_ = NewTLSClientContext(TIdSSLOptions{VerifyPeer, CAFile});
    BIO* rbio = BIO_new(BIO_s_mem());
    BIO* wbio = BIO_new(BIO_s_mem());
    if (!rbio || !wbio) {
      BIO_free(rbio);
      BIO_free(wbio);
      throw EIdTLSError(RSIdText::TLSSetupFailed);
    }
    BIO_set_mem_eof_return(rbio, -1);  // empty means "wait for more", not the end
    ssl_ = NewTLSClientSession(ctx_.get(), host_, rbio, wbio);
    rbio_ = rbio;
    wbio_ = wbio;
    Handshake();
  } catch (...) {
    Close();
    throw;
  }
}

void TIdSSLIOHandlerSocket::Handshake() {
  struct Flag {
    explicit Flag(bool& flag) : flag_(flag) { flag_ = true; }
    ~Flag() { flag_ = false; }
    bool& flag_;
  } handshaking(handshaking_);
  const int limit = HandshakeTimeout > 0 ? HandshakeTimeout : kWaitForever;
  for (;;) {
    ERR_clear_error();
    const int rc = SSL_connect(ssl_.get());
    const bool flushed = FlushRaw();
    if (rc == 1 && flushed) return;
    const int error = SSL_get_error(ssl_.get(), rc);
    if (!flushed || error != SSL_ERROR_WANT_READ || rawEnd_) RaiseHandshakeFailure(error);
    if (!Readable(limit)) throw EIdTLSError(HandshakeFailure(RSIdText::TLSHandshakeTimedOut));
    // The anti-freeze step may have closed the handler meanwhile.
    if (!ssl_) throw EIdClosedSocket(RSIdText::StatusDisconnected);
    PullRaw();
  }
}

void TIdSSLIOHandlerSocket::RaiseHandshakeFailure(int sslError) {
  const long verify = SSL_get_verify_result(ssl_.get());
  std::string reason = TakeTLSErrorReason();
  if (verify != X509_V_OK) {
    throw EIdTLSVerifyError(HandshakeFailure(std::string(RSIdText::TLSCertificateVerifyFailed) + ": " +
                                             X509_verify_cert_error_string(verify)));
  }
  if (rawError_ != 0) {
    reason = std::strerror(rawError_);
  } else if (rawEnd_ || reason.empty()) {
    reason = rawEnd_ ? std::string(RSIdText::TLSConnectionClosed) : OrUnknown(reason, sslError);
  }
  throw EIdTLSError(HandshakeFailure(reason));
}

// --- application data -------------------------------------------------------

bool TIdSSLIOHandlerSocket::HasBufferedData() const {
  return ssl_ && !handshaking_ && SSL_pending(ssl_.get()) > 0;
}

// Raw bytes may hold no whole record yet, or only records without data (a
// TLS 1.3 session ticket): readable means a read would return at once.
bool TIdSSLIOHandlerSocket::WaitReadable(int ms) {
  if (!ssl_ || handshaking_) return TIdIOHandlerSocket::WaitReadable(ms);
  const auto start = Clock::now();
  for (;;) {
    if (ApplicationDataReady()) return true;
    if (!TIdIOHandlerSocket::WaitReadable(MsLeft(ms, start))) return false;
    PullRaw();
  }
}

// Whether a read returns at once: decrypted data, the peer's close or a failure.
bool TIdSSLIOHandlerSocket::ApplicationDataReady() {
  if (SSL_pending(ssl_.get()) > 0 || rawEnd_ || !fatal_.empty()) return true;
  char probe;
  ERR_clear_error();
  const int n = SSL_peek(ssl_.get(), &probe, 1);
  FlushRaw();
  if (n > 0) return true;
  const int error = SSL_get_error(ssl_.get(), n);
  if (error == SSL_ERROR_WANT_READ) return false;
  if (error == SSL_ERROR_SSL) fatal_ = OrUnknown(TakeTLSErrorReason(), error);
  return true;
}

int TIdSSLIOHandlerSocket::Recv(void* buffer, int size) {
  if (!ssl_) return TIdIOHandlerSocket::Recv(buffer, size);
  RefuseDuringHandshake();
  if (!fatal_.empty()) RaiseFatal(fatal_);
  return ReadDecrypted(static_cast<char*>(buffer), size);
}

// Fills buffer with as much as has arrived, waiting only while nothing has.
int TIdSSLIOHandlerSocket::ReadDecrypted(char* buffer, int size) {
  int got = 0;
  while (got < size) {
    ERR_clear_error();
    const int n = SSL_read(ssl_.get(), buffer + got, size - got);
    FlushRaw();
    if (n > 0) {
      got += n;
      continue;
    }
    const int error = SSL_get_error(ssl_.get(), n);
    if (error == SSL_ERROR_WANT_READ && !rawEnd_) {
      if (got > 0 && !RawReadableNow()) break;
      PullRaw();
      continue;
    }
    if (error == SSL_ERROR_SSL) fatal_ = OrUnknown(TakeTLSErrorReason(), error);
    if (got > 0) break;  // the end or the failure shows on the next call
    return ReadFailure(error);
  }
  return got;
}

int TIdSSLIOHandlerSocket::ReadFailure(int sslError) {
  if (!fatal_.empty()) RaiseFatal(fatal_);
  if (rawError_ != 0) {
    SetLastError(rawError_);
    return kSocketErrorMarker;
  }
  if (sslError == SSL_ERROR_ZERO_RETURN || rawEnd_) return 0;
  RaiseFatal(OrUnknown(TakeTLSErrorReason(), sslError));
}

int TIdSSLIOHandlerSocket::Send(const void* buffer, int size) {
  if (!ssl_) return TIdIOHandlerSocket::Send(buffer, size);
  RefuseDuringHandshake();
  if (!fatal_.empty()) RaiseFatal(fatal_);
  if (size <= 0) return 0;
  for (;;) {
    ERR_clear_error();
    const int n = SSL_write(ssl_.get(), buffer, size);
    const bool flushed = FlushRaw();
    const int error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_.get(), n);
    if (flushed && n > 0) return n;
    if (flushed && error == SSL_ERROR_WANT_READ && !rawEnd_) {
      PullRaw();  // the session needs the peer's answer first
      continue;
    }
    if (rawError_ == 0 && error == SSL_ERROR_SSL) RaiseFatal(OrUnknown(TakeTLSErrorReason(), error));
    SetLastError(rawError_ != 0 ? rawError_ : EPIPE);
    return kSocketErrorMarker;
  }
}

// Application bytes have no place inside the handshake (code run by an
// anti-freeze step meanwhile may try to send or read some).
void TIdSSLIOHandlerSocket::RefuseDuringHandshake() const {
  if (handshaking_) throw EIdClosedSocket(RSIdText::StatusDisconnected);
}

void TIdSSLIOHandlerSocket::RaiseFatal(const std::string& reason) {
  Close();
  throw EIdTLSError(std::string(RSIdText::TLSError) + ": " + reason);
}

// --- raw bytes between the socket and the session ---------------------------

bool TIdSSLIOHandlerSocket::RawReadableNow() {
  pollfd p{Handle(), POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

// Receives one chunk from the socket into the session's input; false when the
// socket reached its end or failed.
bool TIdSSLIOHandlerSocket::PullRaw() {
  ssize_t n;
  do n = ::recv(Handle(), raw_.data(), raw_.size(), 0);
  while (n < 0 && errno == EINTR);
  if (n > 0) {
    BIO_write(rbio_, raw_.data(), static_cast<int>(n));
    return true;
  }
  rawEnd_ = true;
  if (n < 0) rawError_ = errno;
  BIO_set_mem_eof_return(rbio_, 0);
  return false;
}

// Sends what the session has written; false when the socket failed.
bool TIdSSLIOHandlerSocket::FlushRaw() {
  char* data = nullptr;
  const long pending = BIO_get_mem_data(wbio_, &data);
  if (pending <= 0) return rawError_ == 0;
  const bool sent = SendRaw(data, static_cast<std::size_t>(pending), 0);
  (void)BIO_reset(wbio_);
  return sent;
}

bool TIdSSLIOHandlerSocket::SendRaw(const char* bytes, std::size_t count, int flags) {
  while (count > 0) {
    const ssize_t n = ::send(Handle(), bytes, count, flags | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if ((flags & MSG_DONTWAIT) == 0) rawError_ = errno;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// --- closing ----------------------------------------------------------------

void TIdSSLIOHandlerSocket::Close() noexcept {
  if (ssl_) {
    SendCloseNotify();
    ResetSession();
  }
  TIdIOHandlerSocket::Close();
}

void TIdSSLIOHandlerSocket::SendCloseNotify() noexcept {
  if (!Connected() || handshaking_ || !fatal_.empty() || rawError_ != 0 || !SSL_is_init_finished(ssl_.get())) return;
  SSL_shutdown(ssl_.get());
  char* data = nullptr;
  const long pending = BIO_get_mem_data(wbio_, &data);
  if (pending > 0) SendRaw(data, static_cast<std::size_t>(pending), MSG_DONTWAIT);
  ERR_clear_error();
}

void TIdSSLIOHandlerSocket::ResetSession() noexcept {
  ssl_.reset();
  ctx_.reset();
  rbio_ = nullptr;
  wbio_ = nullptr;
  rawEnd_ = false;
  rawError_ = 0;
  fatal_.clear();
}

/*
 * Runs the front's single server thread. Serve accepts one client at a time and passes it to
 * Handle, which applies the mode, runs the STLS prelude when needed and accepts TLS. Relay then
 * copies bytes between the session and a new plain connection to the upstream port. The counters
 * are atomics, while served_ and plainReceived_ are guarded by mutex_, and changed_ wakes
 * AwaitServed after each connection. Setting stop_ and waking the listener ends every poll, so the
 * destructor can join the thread.
 */
#include "TlsFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

void SetReceiveTimeout(int fd, int ms) {
  // Splits milliseconds into seconds and microseconds, so 5000 gives {5, 0} and 1500 gives {1,
  // 500000}. After that long without data, recv on the socket fails.
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

bool SendAll(int fd, const std::string& bytes) {
  // Makes one send call, and a short write counts as failure. MSG_NOSIGNAL keeps a closed peer
  // from raising SIGPIPE.
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

std::unique_ptr<SSL_CTX, CtxFree> ServerContext(const TestCertificate& certificate) {
  std::unique_ptr<SSL_CTX, CtxFree> ctx(SSL_CTX_new(TLS_server_method()));
  BIO* certBio = BIO_new_mem_buf(certificate.CertPem.data(), static_cast<int>(certificate.CertPem.size()));
  BIO* keyBio = BIO_new_mem_buf(certificate.KeyPem.data(), static_cast<int>(certificate.KeyPem.size()));
  X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
  // SSL_CTX_use_certificate and SSL_CTX_use_PrivateKey take their own references, so the local
  // cert and key are freed below whatever the outcome.
  const bool ok = ctx && cert && key && SSL_CTX_use_certificate(ctx.get(), cert) == 1 &&
                  SSL_CTX_use_PrivateKey(ctx.get(), key) == 1;
  X509_free(cert);
  EVP_PKEY_free(key);
  BIO_free(certBio);
  BIO_free(keyBio);
  if (!ok) throw std::runtime_error("TlsFront: cannot load the test certificate");
  return ctx;
}

}  // namespace

TlsFront::TlsFront(int upstreamPort, Mode mode, TestCertificate certificate, std::string greeting)
    : mode_(mode), certificate_(std::move(certificate)), greeting_(std::move(greeting)), upstreamPort_(upstreamPort) {
  thread_ = std::thread([this] { Serve(); });
}

TlsFront::~TlsFront() {
  stop_ = true;
  listener_.Wake();
  thread_.join();
}

std::string TlsFront::PlainReceived() const {
  std::lock_guard lock(mutex_);
  return plainReceived_;
}

bool TlsFront::AwaitServed(int connections) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return served_ >= connections; });
}

// Whether fd became readable within ms; false on time-out or when stopping.
bool TlsFront::Wait(int fd, int ms) const {
  pollfd fds[2] = {{listener_.WakeFd(), POLLIN, 0}, {fd, POLLIN, 0}};
  int rc;
  do rc = ::poll(fds, 2, ms);
  while (rc < 0 && errno == EINTR);
  // The wake descriptor is polled beside fd, so the destructor's Wake interrupts a wait at once.
  // In that case the result is false even if fd is readable too.
  return rc > 0 && !(fds[0].revents & POLLIN) && !stop_;
}

void TlsFront::Serve() {
  // Writes to a client that has gone must not end the test program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  while (!stop_) {
    // A time-out only rechecks stop_, and the loop ends once the destructor sets it.
    if (!Wait(listener_.Fd(), kWaitMs)) continue;
    const int client = ::accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    SetReceiveTimeout(client, kWaitMs);
    Handle(client);
    ::close(client);
    {
      std::lock_guard lock(mutex_);
      ++served_;
    }
    changed_.notify_all();
  }
}

void TlsFront::Handle(int client) {
  char scratch[16384];
  if (mode_ == Mode::DropInHandshake) {
    // The client's first bytes are read once and dropped, and Serve then closes the connection.
    if (Wait(client, kWaitMs)) [[maybe_unused]] const ssize_t n = ::recv(client, scratch, sizeof scratch, 0);
    return;
  }
  if (mode_ == Mode::Stls && !PlainPrelude(client)) return;
  // Peeking one byte separates a client that closed without sending anything from one starting a
  // handshake, and it leaves the ClientHello unread.
  if (::recv(client, scratch, 1, MSG_PEEK) <= 0) {
    ++silentClients_;
    return;
  }
  auto ctx = ServerContext(certificate_);
  std::unique_ptr<SSL, SslFree> ssl(SSL_new(ctx.get()));
  SSL_set_fd(ssl.get(), client);
  if (SSL_accept(ssl.get()) != 1) {
    ++failedHandshakes_;
    ssize_t n;
    while ((n = ::recv(client, scratch, sizeof scratch, 0)) > 0) bytesAfterFailure_ += static_cast<std::size_t>(n);
    return;
  }
  ++handshakes_;
  Relay(ssl.get(), client);
  if (CloseNotify) SSL_shutdown(ssl.get());
}

std::string TlsFront::ReadPlainLine(int client) {
  std::string line;
  char byte;
  // One byte at a time, so that the ClientHello stays unread.
  while (line.find('\n') == std::string::npos && ::recv(client, &byte, 1, 0) == 1) line += byte;
  std::lock_guard lock(mutex_);
  plainReceived_ += line;
  return line;
}

bool TlsFront::PlainPrelude(int client) {
  if (!SendAll(client, greeting_)) return false;
  std::string line = ReadPlainLine(client);
  // A CAPA before STLS gets a capability list that offers only STLS, and the next line must then
  // be STLS.
  if (line == "CAPA\r\n") {
    if (!SendAll(client, "+OK\r\nSTLS\r\n.\r\n")) return false;
    line = ReadPlainLine(client);
  }
  if (line != "STLS\r\n") {
    SendAll(client, "-ERR expected STLS\r\n");
    return false;
  }
  return SendAll(client, "+OK Begin TLS\r\n");
}

void TlsFront::Relay(void* session, int client) {
  SSL* ssl = static_cast<SSL*>(session);
  const int upstream = ConnectLoopback(upstreamPort_);
  if (upstream < 0) return;
  char buffer[65536];
  for (;;) {
    pollfd fds[3] = {{listener_.WakeFd(), POLLIN, 0}, {client, POLLIN, 0}, {upstream, POLLIN, 0}};
    // Data that OpenSSL has already decrypted and buffered does not make the socket readable, so
    // poll is skipped while SSL_pending is nonzero. Otherwise, kWaitMs without traffic or a poll
    // error ends the relay.
    if (SSL_pending(ssl) == 0 && ::poll(fds, 3, kWaitMs) <= 0) break;
    if (fds[0].revents & POLLIN) break;
    // POLLHUP is handled as well, so that SSL_read sees the client's close and ends the loop.
    if (SSL_pending(ssl) > 0 || (fds[1].revents & (POLLIN | POLLHUP))) {
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0 || !SendAll(upstream, std::string(buffer, static_cast<std::size_t>(n)))) break;
    }
    if (fds[2].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
      if (n <= 0 || SSL_write(ssl, buffer, static_cast<int>(n)) <= 0) break;
    }
  }
  ::close(upstream);
}

/*
 * Connects a TCP socket from a host name: Resolve turns the host into an addrinfo list, ConnectTo
 * tries each entry with ConnectOne, and ConnectOne creates the socket, binds it if asked, then
 * connects plainly or through TimedConnect, which polls in slices. fd_ is the only state; -1 means
 * closed. Recv and Send retry on EINTR and report other failures through LastError.
 */
#include "platform/IdIOHandlerSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "platform/IdAntiFreeze.h"

bool IsIPAddress(const std::string& host) {
  unsigned char scratch[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), scratch) == 1 || inet_pton(AF_INET6, host.c_str(), scratch) == 1;
}

namespace {

std::string NumericHost(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST] = "";
  getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
  return host;
}

void SetBlocking(int fd, bool blocking) {
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

int ConnectSlice() {
  const TIdAntiFreeze* af = TIdAntiFreeze::InUse() ? TIdAntiFreeze::Instance() : nullptr;
  // The anti-freeze's idle time is used only when it is positive and shorter: an IdleTimeOut of 50
  // gives 50 ms slices, while 500 keeps 125.
  if (af && af->IdleTimeOut > 0 && af->IdleTimeOut < TIdIOHandlerSocket::kConnectSliceMs) return af->IdleTimeOut;
  return TIdIOHandlerSocket::kConnectSliceMs;
}

}  // namespace

TIdIOHandlerSocket::~TIdIOHandlerSocket() { Close(); }

void TIdIOHandlerSocket::Open() { Close(); }

void TIdIOHandlerSocket::Close() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

void TIdIOHandlerSocket::CheckOpen() const {
  if (fd_ < 0) throw EIdClosedSocket(RSIdText::StatusDisconnected);
}

TIdIOHandlerSocket::AddrList TIdIOHandlerSocket::Resolve(const std::string& host, int port) {
  // LOCALHOST in any letter case becomes numeric, so it is never looked up and reports no
  // hsResolving.
  std::string name = SameText(host, "LOCALHOST") ? std::string("127.0.0.1") : host;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  if (IsIPAddress(name)) {
    hints.ai_flags |= AI_NUMERICHOST;
  } else {
    DoStatus(hsResolving, host);
  }
  addrinfo* list = nullptr;
  const int rc = getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &list);
  if (rc == EAI_SYSTEM) RaiseSocketError(errno);
  if (rc != 0) throw EIdSocketError(rc, Format(RSIdText::SocketError, rc, gai_strerror(rc)));
  return AddrList(list);
}

void TIdIOHandlerSocket::ConnectTo(const TIdConnectTarget& target, int timeoutMs) {
  AddrList addresses = Resolve(target.Host, target.Port);
  for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
    try {
      ConnectOne(*address, target, timeoutMs);
      break;
    } catch (const EIdConnectTimeout&) {
      throw;
    } catch (const EIdException&) {
      Close();
      // Any other failure closes this socket and moves on; only the last address's error reaches
      // the caller.
      if (!address->ai_next) throw;
    }
  }
  AfterConnect();
}

void TIdIOHandlerSocket::ConnectOne(const addrinfo& address, const TIdConnectTarget& target, int timeoutMs) {
  Close();
  fd_ = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) RaiseSocketError(errno);
  BindLocal(address.ai_family, target);
  if (!UseNagle) {
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  DoStatus(hsConnecting, NumericHost(address.ai_addr, address.ai_addrlen));
  if (timeoutMs == kPlainConnect) {
    int rc;
    // An interrupted connect is repeated; EISCONN afterwards means the first attempt had gone
    // through in the meantime.
    do rc = ::connect(fd_, address.ai_addr, address.ai_addrlen);
    while (rc < 0 && errno == EINTR);
    if (rc < 0 && errno != EISCONN) RaiseSocketError(errno);
  } else {
    TimedConnect(address.ai_addr, address.ai_addrlen, timeoutMs);
  }
}

void TIdIOHandlerSocket::BindLocal(int family, const TIdConnectTarget& target) {
  if (target.BoundIP.empty() && target.BoundPort == 0) return;
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  // BoundIP must be a numeric address of the peer's family; an empty one with AI_PASSIVE gives the
  // wildcard address with just the port bound.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV | AI_NUMERICHOST;
  addrinfo* local = nullptr;
  const char* node = target.BoundIP.empty() ? nullptr : target.BoundIP.c_str();
  const int rc = getaddrinfo(node, std::to_string(target.BoundPort).c_str(), &hints, &local);
  if (rc != 0) throw EIdSocketError(rc, Format(RSIdText::SocketError, rc, gai_strerror(rc)));
  AddrList owner(local);
  if (::bind(fd_, local->ai_addr, local->ai_addrlen) < 0) RaiseSocketError(errno);
}

// A non-blocking connect, waited for in slices with the anti-freeze step
// after each; on time-out the socket is closed.
void TIdIOHandlerSocket::TimedConnect(const sockaddr* address, socklen_t length, int timeoutMs) {
  SetBlocking(fd_, false);
  int error = 0;
  if (::connect(fd_, address, length) < 0) {
    error = errno;
    // EINPROGRESS is the normal non-blocking start; after EINTR the connect also goes on in the
    // background, so both are waited for.
    if (error == EINPROGRESS || error == EINTR) error = WaitConnected(timeoutMs);
  }
  // ETIMEDOUT with fd_ still open is the system's own time-out and is raised as a connect error,
  // not as EIdConnectTimeout.
  if (error == ETIMEDOUT && fd_ < 0) throw EIdConnectTimeout(RSIdText::ConnectTimeout);
  if (error != 0) throw EIdConnectException(SocketErrorMessage(error));
  SetBlocking(fd_, true);
}

// Returns the connect's result (0 or errno); ETIMEDOUT with the socket
// closed when the time ran out.
int TIdIOHandlerSocket::WaitConnected(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // With a limit of 300 ms and 125 ms slices, the polls wait 125, 125, then the time that is left,
  // and the loop breaks once none is left.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    int wait = ConnectSlice();
    if (timeoutMs != kWaitForever) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      if (left < wait) wait = static_cast<int>(left);
    }
    pollfd p{fd_, POLLOUT, 0};
    const int rc = ::poll(&p, 1, wait);
    if (rc < 0 && errno != EINTR) return errno;
    if (rc > 0) {
      int error = 0;
      socklen_t size = sizeof error;
      // Writable means the connect has finished; SO_ERROR tells whether it succeeded (0) or why it
      // failed.
      getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
      return error;
    }
    TIdAntiFreeze::DoProcess(true);
    if (fd_ < 0) return EBADF;
  }
  // A closed socket is how TimedConnect tells this time-out apart from a system ETIMEDOUT.
  Close();
  return ETIMEDOUT;
}

bool TIdIOHandlerSocket::WaitReadable(int ms) {
  pollfd p{fd_, POLLIN, 0};
  int rc;
  // POLLIN also fires on the peer's close, which the next Recv then sees as 0.
  do rc = ::poll(&p, 1, ms == kWaitForever ? -1 : ms);
  while (rc < 0 && errno == EINTR);
  if (rc < 0) RaiseSocketError(errno);
  return rc > 0;
}

int TIdIOHandlerSocket::Recv(void* buffer, int size) {
  CheckOpen();
  ssize_t n;
  do n = ::recv(fd_, buffer, static_cast<std::size_t>(size), 0);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetLastError(errno);
    return kSocketErrorMarker;
  }
  return static_cast<int>(n);
}

int TIdIOHandlerSocket::Send(const void* buffer, int size) {
  CheckOpen();
  ssize_t n;
  do n = ::send(fd_, buffer, static_cast<std::size_t>(size), MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetLastError(errno);
    return kSocketErrorMarker;
  }
  return static_cast<int>(n);
}

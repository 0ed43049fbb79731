#include "Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Fills the address in network byte order; port 0 asks the kernel to choose a port at bind time.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// A socket bound to a free loopback port; returns the port.
int BindFree(int fd) {
  // After binding to port 0, getsockname reports the port actually assigned, in network order,
  // which ntohs turns back into a plain number.
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) < 0)
    throw std::runtime_error("cannot bind to 127.0.0.1");
  return ntohs(address.sin_port);
}

}  // namespace

LoopbackListener::LoopbackListener(int backlog) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int fds[2];
  if (fd_ < 0 || ::pipe2(fds, O_CLOEXEC) < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  port_ = BindFree(fd_);
  if (::listen(fd_, backlog) < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
}

// Each descriptor that was never opened still holds -1 and is skipped.
LoopbackListener::~LoopbackListener() {
  for (int fd : {fd_, wakeRead_, wakeWrite_})
    if (fd >= 0) ::close(fd);
}

// Writes one byte so WakeFd turns readable; the shown code never reads it back, so the pipe stays
// readable and every later poll on WakeFd returns at once.
void LoopbackListener::Wake() { [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, "x", 1); }

int ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int port = BindFree(fd);
  ::close(fd);  // bound but never listening: the port is free and refuses
  return port;
}

UnansweredListener::UnansweredListener() {
  // Backlog 0 holds one completed connection; fill it and wait until it stands.
  const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The filler is kept open until destruction, so its connection stays in the queue that nobody
  // accepts from.
  fillers_.push_back(filler);
  const sockaddr_in address = Loopback(listener_.Port());
  if (::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
    throw std::runtime_error("cannot fill the accept queue");
}

UnansweredListener::~UnansweredListener() {
  for (int fd : fillers_) ::close(fd);
}

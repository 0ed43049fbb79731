#pragma once
// Loopback sockets for test servers, and addresses that misbehave on
// purpose, for connect tests.
#include <vector>

// A socket listening on a free port of 127.0.0.1, with a wake pipe: the
// thread that serves it polls WakeFd() beside its sockets, and Wake() (from
// the test thread, when the server is stopped) ends every such wait at once.
// Raises std::runtime_error when the socket cannot listen.
class LoopbackListener {
public:
  explicit LoopbackListener(int backlog);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  int Fd() const { return fd_; }
  int Port() const { return port_; }
  int WakeFd() const { return wakeRead_; }
  void Wake();

private:
  int fd_ = -1;
  int port_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};

// A port on 127.0.0.1 where nothing listens: a connect is refused.
int ClosedLoopbackPort();

// A listener on 127.0.0.1 whose accept queue is full and never drained: the
// kernel drops further connection requests, so a connect to Port() never
// completes (it waits until the client gives up).
class UnansweredListener {
public:
  UnansweredListener();
  ~UnansweredListener();
  UnansweredListener(const UnansweredListener&) = delete;
  UnansweredListener& operator=(const UnansweredListener&) = delete;
  int Port() const { return listener_.Port(); }

private:
  LoopbackListener listener_{0};
  std::vector<int> fillers_;
};

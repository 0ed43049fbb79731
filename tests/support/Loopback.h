#pragma once
// Loopback addresses that misbehave on purpose, for connect tests.
#include <vector>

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
  int Port() const { return port_; }

private:
  int listener_ = -1;
  std::vector<int> fillers_;
  int port_ = 0;
};

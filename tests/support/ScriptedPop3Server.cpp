/*
 * Plays a POP3 transcript against each client that connects to a loopback listener, on one server
 * thread. The constructor starts Serve, which takes the next queued script under the mutex,
 * accepts one client, plays the steps and then counts the session as played. Finish waits on the
 * condition variable until that count reaches the queue size. Every blocking wait polls the
 * listener's wake pipe, so the Wake call in the destructor ends them all and the thread can be
 * joined. Received bytes and problem lines are shared with the test thread under the mutex.
 */
#include "ScriptedPop3Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace pop3script {

// Each builder fills only the field its kind reads and leaves the others empty or zero.
Step Say(std::string bytes) { return {Step::Kind::Say, std::move(bytes), {}, 0}; }
Step SayInPieces(std::vector<std::string> pieces) { return {Step::Kind::SayInPieces, {}, std::move(pieces), 0}; }
Step Expect(std::string line) { return {Step::Kind::Expect, std::move(line), {}, 0}; }
Step ExpectPrefix(std::string prefix) { return {Step::Kind::ExpectPrefix, std::move(prefix), {}, 0}; }
Step Pause(int ms) { return {Step::Kind::Pause, {}, {}, ms}; }
Step Hangup() { return {Step::Kind::Hangup, {}, {}, 0}; }
Step Reset() { return {Step::Kind::Reset, {}, {}, 0}; }
Step AwaitClose() { return {Step::Kind::AwaitClose, {}, {}, 0}; }

}  // namespace pop3script

namespace {

constexpr int kPieceGapMs = 20;

// Waits for fd to become readable, or for the wake pipe; returns 1 when fd is
// readable, 0 on time-out, -1 when woken (the server stops).
int WaitReadable(int fd, int wake, int timeoutMs) {
  // The wake pipe always comes first; fd is polled only when it is not negative, so passing -1
  // gives a sleep that Wake can interrupt, which SayInPieces and Pause use.
  pollfd fds[2] = {{wake, POLLIN, 0}, {fd, POLLIN, 0}};
  const int count = fd >= 0 ? 2 : 1;
  for (;;) {
    const int rc = ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
    // After a signal the poll restarts with the full time-out.
    if (rc < 0 && errno == EINTR) continue;
    // A wake takes precedence over a readable fd, and a poll error is treated like a stop.
    if (rc < 0 || (fds[0].revents & POLLIN)) return -1;
    return rc == 0 ? 0 : 1;
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

ScriptedPop3Server::ScriptedPop3Server(Pop3Script session)
    : ScriptedPop3Server(std::vector<Pop3Script>{std::move(session)}) {}

ScriptedPop3Server::ScriptedPop3Server(std::vector<Pop3Script> sessions) : queue_(std::move(sessions)) {
  // thread_ is the last member declared, so every other member exists before Serve starts.
  thread_ = std::thread([this] { Serve(); });
}

ScriptedPop3Server::~ScriptedPop3Server() {
  {
    // stop_ is set under the lock before notifying, so the waits in NextSession and Finish cannot
    // miss it; Wake then breaks off any poll in progress before join.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  listener_.Wake();
  thread_.join();
}

void ScriptedPop3Server::AddSession(Pop3Script session) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(session));
  }
  changed_.notify_all();
}

std::string ScriptedPop3Server::Finish() {
  std::unique_lock lock(mutex_);
  // Every wait of the server thread is bounded, so this ends.
  changed_.wait(lock, [this] { return stop_ || played_ >= queue_.size(); });
  return problems_;
}

std::string ScriptedPop3Server::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

int ScriptedPop3Server::SessionsAccepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

bool ScriptedPop3Server::Stopping() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

void ScriptedPop3Server::Problem(const std::string& text) {
  std::lock_guard lock(mutex_);
  // played_ grows only after a session ends, so the 1-based label names the session that is
  // playing now.
  problems_ += "session " + std::to_string(played_ + 1) + ": " + text + "\n";
}

bool ScriptedPop3Server::NextSession(Pop3Script& script) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stop_ || played_ < queue_.size(); });
  if (stop_) return false;
  // Copied rather than referenced, because AddSession may grow the vector while the script plays.
  script = queue_[played_];
  return true;
}

void ScriptedPop3Server::Serve() {
  Pop3Script script;
  // A session with no client still counts as played so that Finish returns; a missed accept is not
  // reported while the server is stopping.
  while (NextSession(script)) {
    const int client = AcceptClient();
    if (client >= 0) {
      Play(client, script);
      ::close(client);
    } else if (!Stopping()) {
      Problem("no client connected");
    }
    {
      std::lock_guard lock(mutex_);
      ++played_;
    }
    changed_.notify_all();
  }
}

int ScriptedPop3Server::AcceptClient() {
  // Returns -1 both on time-out and on wake, without calling accept.
  if (WaitReadable(listener_.Fd(), listener_.WakeFd(), StepTimeoutMs) != 1) return -1;
  const int client = ::accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
  if (client >= 0) {
    std::lock_guard lock(mutex_);
    ++accepted_;
  }
  return client;
}

void ScriptedPop3Server::Play(int client, const Pop3Script& script) {
  std::string pending;  // client bytes read but not yet matched
  for (const pop3script::Step& step : script) {
    // Play stops at the first failing step and then skips Linger; Hangup lingers by itself.
    if (!PlayStep(client, step, pending)) return;
  }
  Linger(client, pending);
}

bool ScriptedPop3Server::PlayStep(int client, const pop3script::Step& step, std::string& pending) {
  using Kind = pop3script::Step::Kind;
  switch (step.kind) {
    case Kind::Say:
      return SendAll(client, step.text);
    case Kind::SayInPieces:
      for (std::size_t i = 0; i < step.pieces.size(); ++i) {
        // A gap that simply runs out its time returns 0 and sending goes on; only a wake aborts.
        if (i > 0 && WaitReadable(-1, listener_.WakeFd(), kPieceGapMs) < 0) return false;
        if (!SendAll(client, step.pieces[i])) return false;
      }
      return true;
    case Kind::Expect:
    case Kind::ExpectPrefix: {
      std::string line;
      if (!ReadLine(client, pending, line)) {
        Problem("expected " + Quoted(step.text) + ", the client sent no line");
        return false;
      }
      // rfind at position 0 tests only the start of the line: ExpectPrefix("PASS") matches "PASS
      // pw".
      const bool match = step.kind == Kind::Expect ? line == step.text : line.rfind(step.text, 0) == 0;
      if (!match) Problem("expected " + Quoted(step.text) + ", got " + Quoted(line));
      return match;
    }
    case Kind::Pause:
      // Succeeds only when the full time passes; a wake ends the session.
      return WaitReadable(-1, listener_.WakeFd(), step.ms) == 0;
    case Kind::Hangup:
      Linger(client, pending);
      return false;
    case Kind::Reset: {
      // Linger enabled with time 0 makes the close in Serve send a TCP reset instead of an orderly
      // FIN.
      const linger hard{1, 0};
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      return false;
    }
    case Kind::AwaitClose:
      // Records the client's bytes until it closes or stays silent for StepTimeoutMs.
      while (ReadSome(client, pending, StepTimeoutMs)) {
      }
      return false;
  }
  return false;
}

bool ScriptedPop3Server::ReadLine(int client, std::string& pending, std::string& line) {
  for (;;) {
    const std::size_t lf = pending.find('\n');
    if (lf != std::string::npos) {
      line = pending.substr(0, lf);
      // Both "USER alice\r\n" and "USER alice\n" yield "USER alice"; bytes after the LF stay
      // pending for the next read.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending.erase(0, lf + 1);
      return true;
    }
    if (!ReadSome(client, pending, StepTimeoutMs)) return false;
  }
}

// Receives what the client sent within timeoutMs; false on close, time-out or stop.
bool ScriptedPop3Server::ReadSome(int client, std::string& pending, int timeoutMs) {
  if (WaitReadable(client, listener_.WakeFd(), timeoutMs) != 1) return false;
  char buffer[4096];
  const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
  // 0 from recv means the client closed its side.
  if (n <= 0) return false;
  pending.append(buffer, static_cast<std::size_t>(n));
  std::lock_guard lock(mutex_);
  // Every byte is recorded, including lines later matched by Expect.
  received_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool ScriptedPop3Server::SendAll(int client, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL keeps a send to a closed client from raising SIGPIPE; a partial send resumes at
    // done.
    const ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Ends the connection gently: no more bytes from the server, then whatever the
// client still sends is recorded until it closes (bounded), so no reset can
// destroy bytes the client has not read yet.
void ScriptedPop3Server::Linger(int client, std::string& pending) {
  ::shutdown(client, SHUT_WR);
  while (ReadSome(client, pending, StepTimeoutMs)) {
  }
}

#pragma once
// A scripted POP3 server on 127.0.0.1 for tests.
//
// The server listens on a free loopback port and plays one script per
// accepted connection, in order, on its own thread. A script is a transcript:
//
//   using namespace pop3script;
//   ScriptedPop3Server server({
//       Say("+OK ready\r\n"),
//       Expect("USER alice"), Say("+OK\r\n"),
//       Expect("PASS secret"), Say("+OK logged in\r\n"),
//       Expect("STAT"),        Say("+OK 2 320\r\n"),
//       Expect("QUIT"),        Say("+OK bye\r\n"),
//   });
//   TIdPOP3 pop3;
//   pop3.Host = "127.0.0.1";
//   pop3.Port = server.Port();
//   ...
//   EXPECT_EQ("", server.Finish());   // every step played, nothing unexpected
//
// Steps:
//   Say(bytes)            sends bytes as they are (add the CR LF yourself)
//   SayInPieces({a, b})   sends each piece with a short pause between, so the
//                         client sees them in separate receives
//   Expect(line)          reads one line from the client (up to LF, without
//                         CR LF) and checks that it equals line
//   ExpectPrefix(prefix)  the same, checking only the line's beginning
//   Pause(ms)             waits (to hold the client in a read)
//   Hangup()              closes the connection now; later steps are skipped
//   Reset()               closes the connection with a TCP reset
//   AwaitClose()          waits until the client closes its side
// After the last step the server shuts its sending side and waits (bounded)
// until the client closes, recording whatever the client still sends.
//
// A step that does not match (wrong line, client closed, time-out) is
// recorded as a problem and ends that connection. Every wait is bounded by
// StepTimeoutMs, so a broken test fails instead of hanging. All waiting is
// blocking I/O with time-outs and condition variables, never sleep-polling.
//
// Thread safety: the script queue, Received() and Finish() may be used from
// the test thread while the server thread runs.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Loopback.h"

namespace pop3script {

struct Step {
  enum class Kind { Say, SayInPieces, Expect, ExpectPrefix, Pause, Hangup, Reset, AwaitClose };
  Kind kind;
  std::string text;                 // Say, Expect, ExpectPrefix
  std::vector<std::string> pieces;  // SayInPieces
  int ms = 0;                       // Pause
};

Step Say(std::string bytes);
Step SayInPieces(std::vector<std::string> pieces);
Step Expect(std::string line);
Step ExpectPrefix(std::string prefix);
Step Pause(int ms);
Step Hangup();
Step Reset();
Step AwaitClose();

}  // namespace pop3script

using Pop3Script = std::vector<pop3script::Step>;

class ScriptedPop3Server {
public:
  // Bound for every single wait of the server (accept, a client line, the
  // client's close).
  static constexpr int kDefaultStepTimeoutMs = 5000;

  // Starts listening; each script given (here or by AddSession) serves one
  // connection, in order.
  explicit ScriptedPop3Server(std::vector<Pop3Script> sessions = {});
  // One connection's script.
  explicit ScriptedPop3Server(Pop3Script session);
  // Stops at once (closing any open connection) and joins the thread.
  ~ScriptedPop3Server();
  ScriptedPop3Server(const ScriptedPop3Server&) = delete;
  ScriptedPop3Server& operator=(const ScriptedPop3Server&) = delete;

  int Port() const { return listener_.Port(); }
  // Queues the script for the next connection.
  void AddSession(Pop3Script session);
  // Waits until every queued script has been played (bounded) and returns the
  // problems seen, one per line; empty when all went as scripted.
  std::string Finish();
  // Every byte the clients sent so far, over all connections.
  std::string Received() const;
  // How many connections have been accepted so far.
  int SessionsAccepted() const;

  int StepTimeoutMs = kDefaultStepTimeoutMs;

private:
  void Serve();
  bool NextSession(Pop3Script& script);
  int AcceptClient();
  void Play(int client, const Pop3Script& script);
  bool PlayStep(int client, const pop3script::Step& step, std::string& pending);
  bool ReadLine(int client, std::string& pending, std::string& line);
  bool ReadSome(int client, std::string& pending, int timeoutMs);
  bool SendAll(int client, const std::string& bytes);
  void Linger(int client, std::string& pending);
  void Problem(const std::string& text);
  bool Stopping() const;

  LoopbackListener listener_{16};  // the destructor wakes every wait
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Pop3Script> queue_;
  std::size_t played_ = 0;
  int accepted_ = 0;
  bool stop_ = false;
  std::string received_;
  std::string problems_;
  std::thread thread_;
};

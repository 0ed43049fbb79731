#pragma once
// A TLS front for the scripted POP3 server: it accepts on 127.0.0.1, plays
// the server side of TLS with a test certificate, and relays the decrypted
// bytes to and from an upstream plain server (a ScriptedPop3Server), so every
// scripted transcript can run over TLS:
//
//   ScriptedPop3Server upstream({Say("+OK ready\r\n"), Expect("CAPA"), ...});
//   TlsFront front(upstream.Port(), TlsFront::Mode::Implicit, SharedTestPKI().Localhost);
//   pop3.Port = front.Port();  ...
//
// Modes:
//   Implicit         the handshake at once, then the relay.
//   Stls             says "+OK front ready", answers "CAPA" (when asked) with
//                    STLS, expects "STLS", says "+OK Begin TLS", then the
//                    handshake and the relay (the upstream script then starts
//                    after the greeting, with the CAPA asked again over TLS).
//   DropInHandshake  reads the client's first bytes (its ClientHello) and
//                    closes the connection.
// The upstream server is connected only after a handshake has succeeded.
// After a failed handshake the front keeps reading the raw socket until the
// client closes and records how many bytes still came (BytesAfterFailure()).
// One connection at a time, on its own thread; every wait is bounded.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "TestCertificates.h"

#include "support/Loopback.h"

class TlsFront {
public:
  enum class Mode { Implicit, Stls, DropInHandshake };
  static constexpr int kWaitMs = 5000;

  // greeting: what the front says first in Stls mode.
  TlsFront(int upstreamPort, Mode mode, TestCertificate certificate,
           std::string greeting = "+OK front ready\r\n");
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  int Port() const { return listener_.Port(); }
  // Whether the front ends a relayed session with close_notify (true) or
  // just closes the TCP connection.
  std::atomic<bool> CloseNotify{true};
  // How many handshakes succeeded and failed so far.
  int Handshakes() const { return handshakes_; }
  int FailedHandshakes() const { return failedHandshakes_; }
  // Connections closed by the client before it sent a single byte of TLS.
  int SilentClients() const { return silentClients_; }
  // Raw bytes the client sent after its failed handshake (the TLS alert of
  // the failed handshake itself not counted).
  std::size_t BytesAfterFailure() const { return bytesAfterFailure_; }
  // The plain bytes the client sent before the handshake (Stls mode).
  std::string PlainReceived() const;
  // Waits (bounded) until this many connections have been served to the end;
  // false when they were not.
  bool AwaitServed(int connections);

private:
  void Serve();
  void Handle(int client);
  bool PlainPrelude(int client);
  std::string ReadPlainLine(int client);
  void Relay(void* ssl, int client);
  bool Wait(int fd, int ms) const;

  Mode mode_;
  TestCertificate certificate_;
  std::string greeting_;
  int upstreamPort_;
  LoopbackListener listener_{8};  // the destructor wakes every wait
  std::atomic<bool> stop_{false};
  std::atomic<int> handshakes_{0};
  std::atomic<int> failedHandshakes_{0};
  std::atomic<int> silentClients_{0};
  std::atomic<std::size_t> bytesAfterFailure_{0};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int served_ = 0;
  std::string plainReceived_;
  std::thread thread_;
};

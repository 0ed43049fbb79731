#pragma once
// The TLS socket handler: TCP as TIdIOHandlerSocket, with TLS (OpenSSL 3) on
// top, either from the first byte (implicit TLS, POP3S) or started later on
// the connected socket (STLS, RFC 2595).
//
// Until the handshake has run, the handler is the plain socket handler. After
// it, Recv and Send carry application data through the TLS session, and every
// operation keeps the meaning it has on a plain socket: Readable tells
// whether decrypted data (or the peer's close) is there within the time, data
// already decrypted and held by OpenSSL counting at once; Recv returns 0 when
// the peer closed (with or without close_notify) and kSocketErrorMarker with
// errno for a failed socket call; Send never raises SIGPIPE. A TLS failure in
// the middle of a session (a bad record, say) closes the socket and raises
// EIdTLSError "TLS error: <reason>". Recv and Send while the handshake runs
// (from an anti-freeze step) raise EIdClosedSocket "Disconnected.".
//
// The handshake checks the server's certificate (see IdSSLContext.h) unless
// VerifyPeer is false. Nothing of the application's is sent before the check
// has passed; a failed handshake closes the socket, so not even a protocol
// goodbye follows it. It raises:
//   EIdTLSVerifyError "TLS handshake failed: certificate verify failed: <why>"
//       (<why> as OpenSSL words it: "self-signed certificate",
//        "hostname mismatch", "certificate has expired", ...)
//   EIdTLSError "TLS handshake failed: <reason>" for every other failure:
//       the peer closed ("connection closed by the peer" or OpenSSL's
//       reason), no common protocol, a time-out ("timed out"), ...
//   EIdTLSError "TLS setup failed" / "Cannot load CA file "<path>"" before
//       any byte goes out.
//
// The socket itself stays blocking; TLS records pass through memory buffers,
// so waits honour the caller's time limits and the anti-freeze, and the
// socket is read in large chunks (kRawChunkSize).
#include <openssl/ssl.h>

#include <string>
#include <vector>

#include "platform/IdIOHandlerSocket.h"
#include "platform/IdSSLContext.h"

class TIdSSLIOHandlerSocket : public TIdIOHandlerSocket {
public:
  // Longest wait for each step of the handshake (ms).
  static constexpr int kDefaultHandshakeTimeoutMs = 60000;
  // Most raw bytes taken from the socket by one receive.
  static constexpr int kRawChunkSize = 65536;

  TIdSSLIOHandlerSocket() = default;
  ~TIdSSLIOHandlerSocket() override;

  // --- settings, read by the next handshake --------------------------------
  // True: the handshake runs as soon as ConnectTo has connected. False: the
  // socket stays plain until StartTLS().
  bool ImplicitTLS = true;
  // Certificate checks; see TIdSSLOptions.
  bool VerifyPeer = true;
  std::string CAFile;
  // Limit of each wait for the server during the handshake (ms); 0: no limit.
  int HandshakeTimeout = kDefaultHandshakeTimeoutMs;

  // Connects as the plain handler does and remembers target.Host as the name
  // the certificate must carry.
  void ConnectTo(const TIdConnectTarget& target, int timeoutMs) override;
  // Runs the TLS handshake on the connected socket (raises as above; on
  // failure the socket is closed). Nothing happens when TLS is already on.
  // Raises EIdClosedSocket "Disconnected." when no socket is open.
  void StartTLS();
  // Whether the handshake has completed on the open socket.
  bool TLSActive() const { return ssl_ != nullptr && !handshaking_; }

  int Recv(void* buffer, int size) override;
  int Send(const void* buffer, int size) override;
  // Sends close_notify when it can do so without waiting, then closes.
  void Close() noexcept override;

protected:
  void AfterConnect() override;
  bool HasBufferedData() const override;
  bool WaitReadable(int ms) override;

private:
  void Handshake();
  [[noreturn]] void RaiseHandshakeFailure(int sslError);
  [[noreturn]] void RaiseFatal(const std::string& reason);
  void RefuseDuringHandshake() const;
  bool ApplicationDataReady();
  int ReadDecrypted(char* buffer, int size);
  int ReadFailure(int sslError);
  bool RawReadableNow();
  bool PullRaw();
  bool FlushRaw();
  bool SendRaw(const char* bytes, std::size_t count, int flags);
  void SendCloseNotify() noexcept;
  void ResetSession() noexcept;

  std::string host_;
  TIdSSLContextPtr ctx_;
  TIdSSLPtr ssl_;
  BIO* rbio_ = nullptr;  // raw bytes from the socket, owned by ssl_
  BIO* wbio_ = nullptr;  // raw bytes for the socket, owned by ssl_
  bool handshaking_ = false;
  bool rawEnd_ = false;  // the socket read its end (or failed: rawError_)
  int rawError_ = 0;
  std::string fatal_;    // reason of a TLS failure met while peeking
  std::vector<char> raw_ = std::vector<char>(kRawChunkSize);
};

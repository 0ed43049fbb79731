#pragma once
// OpenSSL objects for a TLS client, set up the one safe way: TLS 1.2 at the
// least, OpenSSL's default ciphers, the peer's certificate checked against
// the system's CA store (or one CA file) and against the host name.
//
// Certificate checks: the chain must lead to a trusted CA, and the
// certificate must name the host the client connected to: a DNS name (checked
// with SSL_set1_host, wildcards only as a whole left-most label) or, when the
// host is a numeric IPv4/IPv6 address, that address. The host name also goes
// out as SNI (never an address, as RFC 6066 asks).
#include <openssl/ssl.h>

#include <memory>
#include <string>

struct TIdSSLContextDeleter {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct TIdSSLDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using TIdSSLContextPtr = std::unique_ptr<SSL_CTX, TIdSSLContextDeleter>;
using TIdSSLPtr = std::unique_ptr<SSL, TIdSSLDeleter>;

// What a client checks about the server it talks to.
struct TIdSSLOptions {
  // When false, the certificate is not checked at all (the session is then
  // encrypted but open to a man in the middle).
  bool VerifyPeer = true;
  // A PEM file of trusted CA certificates used instead of the system's store;
  // empty: the system's store (Debian: the ca-certificates package).
  std::string CAFile;
};

// A client context for options. Raises EIdTLSError "TLS setup failed: <reason>"
// when OpenSSL cannot make one, or "Cannot load CA file "<path>": <reason>"
// when the CA file (or the system's store) cannot be read.
TIdSSLContextPtr NewTLSClientContext(const TIdSSLOptions& options);

// A client session of ctx for host, reading from rbio and writing to wbio
// (both handed over to the session). Raises EIdTLSError "TLS setup failed".
TIdSSLPtr NewTLSClientSession(SSL_CTX* ctx, const std::string& host, BIO* rbio, BIO* wbio);

// The reason of the newest error in OpenSSL's error queue, which is then
// emptied; empty when the queue holds none.
std::string TakeTLSErrorReason();

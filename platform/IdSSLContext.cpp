/*
 * Builds OpenSSL client objects for TLS. NewTLSClientContext sets TLS 1.2 as the minimum protocol
 * and the certificate checks. NewTLSClientSession then joins a session of that context to the
 * given BIOs, sets the peer name and sets the client role. Every failure raises EIdTLSError, with
 * a reason taken from OpenSSL's error queue by TakeTLSErrorReason.
 */
#include "platform/IdSSLContext.h"

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "platform/IdIOHandlerSocket.h"

namespace {

std::string WithReason(const std::string& text, const std::string& reason) {
  return reason.empty() ? text : text + ": " + reason;
}

[[noreturn]] void RaiseSetupFailed() {
  throw EIdTLSError(WithReason(RSIdText::TLSSetupFailed, TakeTLSErrorReason()));
}

void LoadTrustAnchors(SSL_CTX* ctx, const std::string& caFile) {
  // An empty caFile means the default store; otherwise only that one file is loaded, with no
  // directory.
  const bool loaded = caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx) == 1
                                     : SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) == 1;
  if (!loaded) throw EIdTLSError(WithReason(Format(RSIdText::TLSCAFileFailed, caFile.c_str()), TakeTLSErrorReason()));
}

void SetPeerName(SSL* ssl, const std::string& host) {
  if (host.empty()) return;
  // An address is set only in the verify parameters: it never goes out as SNI and is never checked
  // as a DNS name.
  if (IsIPAddress(host)) {
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) != 1) RaiseSetupFailed();
    return;
  }
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (SSL_set_tlsext_host_name(ssl, host.c_str()) != 1 || SSL_set1_host(ssl, host.c_str()) != 1) RaiseSetupFailed();
}

}  // namespace

std::string TakeTLSErrorReason() {
  unsigned long newest = 0;
  while (const unsigned long error = ERR_get_error()) newest = error;
  if (newest == 0) return std::string();
  if (const char* reason = ERR_reason_error_string(newest)) return reason;
  char text[256];
  ERR_error_string_n(newest, text, sizeof text);
  return text;
}

TIdSSLContextPtr NewTLSClientContext(const TIdSSLOptions& options) {
  // A stale error left in the queue would otherwise become the reason of a failure here.
  ERR_clear_error();
  TIdSSLContextPtr ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx || SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1) RaiseSetupFailed();
  // A peer that closes without close_notify reads as an ordinary close; POP3
  // frames its own data, so a cut-off reply is still noticed.
  SSL_CTX_set_options(ctx.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (options.VerifyPeer) {
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    LoadTrustAnchors(ctx.get(), options.CAFile);
  } else {
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
  }
  return ctx;
}

TIdSSLPtr NewTLSClientSession(SSL_CTX* ctx, const std::string& host, BIO* rbio, BIO* wbio) {
  TIdSSLPtr ssl(SSL_new(ctx));
  // The BIOs have no owner until SSL_set_bio hands them to the session, so they are freed here
  // before raising.
  if (!ssl) {
    BIO_free(rbio);
    BIO_free(wbio);
    RaiseSetupFailed();
  }
  SSL_set_bio(ssl.get(), rbio, wbio);
  SetPeerName(ssl.get(), host);
  SSL_set_connect_state(ssl.get());
  return ssl;
}

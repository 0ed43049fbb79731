/*
 * Builds a small PKI with OpenSSL, once per process: a self-signed CA, server certificates it
 * signs for localhost and for another host name, and a self-signed localhost certificate. Each has
 * a fresh P-256 key and is returned as PEM text. The CA certificate is also written to a file in a
 * temporary folder, so clients can load it by path. OpenSSL objects are held by unique_ptr with
 * matching deleters, and any failing step throws through Check.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

// These deleters let unique_ptr free keys and certificates on every path, including when Check
// throws.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The context names issuer and subject, so that values such as the subject key identifier "hash"
  // can be computed from the certificates.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(extension && X509_add_ext(cert, extension, -1) == 1, "extension");
  X509_EXTENSION_free(extension);
}

// A certificate for key, named cn, signed by issuer (itself when null). A
// CA certificate when subjectAltName is null.
CertPtr MakeCertificate(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, const char* subjectAltName) {
  // Serial numbers rise across calls (1, 2, 3 ...), so no two certificates issued in one process
  // share one.
  static long serial = 1;
  CertPtr cert(X509_new());
  // Version value 2 means an X.509 v3 certificate, which is what carries extensions.
  Check(cert && X509_set_version(cert.get(), 2) == 1, "new");
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  // Valid from one hour ago, so a small clock difference does not make it not yet valid, until one
  // year ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  // With no issuer the certificate names itself as issuer and signs itself.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  // A leaf gets CA:FALSE, its names and the serverAuth usage; a CA gets critical CA:TRUE with
  // certificate and CRL signing.
  if (subjectAltName) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
    AddExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  } else {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Signed with the issuer's key, or with its own key when issuerKey is null, as for the CA and
  // for SelfSigned.
  Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

KeyPtr MakeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key");
  return key;
}

std::string Pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The returned pointer lies inside the BIO's buffer, so the text is copied before BIO_free.
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

std::string Pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  // Written without a cipher or passphrase, so the PEM text loads directly.
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

TestCertificate Issue(EVP_PKEY* caKey, X509* ca, const char* cn, const char* subjectAltName) {
  KeyPtr key = MakeKey();
  CertPtr cert = MakeCertificate(key.get(), cn, ca, caKey, subjectAltName);
  return TestCertificate{Pem(cert.get()), Pem(key.get())};
}

// The CA file lives in a folder of its own, removed when the program ends.
struct CAFileOnDisk {
  std::string folder;
  std::string path;
  explicit CAFileOnDisk(const std::string& pem) {
    // mkdtemp fills in the XXXXXX of this writable array.
    char pattern[] = "/tmp/mailreader-tls-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "temporary folder");
    folder = pattern;
    path = folder + "/ca.pem";
    std::ofstream(path) << pem;
  }
  ~CAFileOnDisk() {
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
  }
};

TestPKI MakePKI() {
  KeyPtr caKey = MakeKey();
  CertPtr ca = MakeCertificate(caKey.get(), "mailreader test CA", nullptr, nullptr, nullptr);
  // Static: the file is written on the first call and removed at program end; MakePKI runs only
  // from SharedTestPKI's static, so it holds the same CA as pki.
  static CAFileOnDisk caFile(Pem(ca.get()));
  TestPKI pki;
  pki.CAFile = caFile.path;
  pki.Localhost = Issue(caKey.get(), ca.get(), "localhost", "DNS:localhost,IP:127.0.0.1");
  // Signed by the trusted CA, but its names cover only mail.example.org, not localhost or
  // 127.0.0.1.
  pki.OtherHost = Issue(caKey.get(), ca.get(), "mail.example.org", "DNS:mail.example.org");
  // Carries the same names as Localhost but is signed by its own key, so it does not chain to
  // CAFile.
  pki.SelfSigned = Issue(nullptr, nullptr, "localhost", "DNS:localhost,IP:127.0.0.1");
  return pki;
}

}  // namespace

const TestPKI& SharedTestPKI() {
  // Built on the first call, once even if several threads call at the same time, and shared
  // afterwards.
  static const TestPKI pki = MakePKI();
  return pki;
}

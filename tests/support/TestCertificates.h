#pragma once
// Certificates for TLS tests, made with OpenSSL when first asked for (EC
// P-256 keys, valid from an hour ago for a year), so no key lives in the
// repository.
#include <string>

struct TestCertificate {
  std::string CertPem;
  std::string KeyPem;
};

struct TestPKI {
  // Path of a PEM file holding the test CA's certificate (in a temporary
  // folder that lives as long as the test program).
  std::string CAFile;
  // Signed by the test CA for DNS:localhost and IP:127.0.0.1.
  TestCertificate Localhost;
  // Signed by the test CA for DNS:mail.example.org only.
  TestCertificate OtherHost;
  // Self-signed, for DNS:localhost and IP:127.0.0.1.
  TestCertificate SelfSigned;
};

// The certificates, made once per test program.
const TestPKI& SharedTestPKI();

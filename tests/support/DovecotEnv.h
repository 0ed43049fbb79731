#pragma once
// What the interoperability tests know about the private Dovecot that
// scripts/test-dovecot started: its ports and users, read from the KEY=VALUE
// file $MAILREADER_DOVECOT_DIR/env.
#include <string>
#include <vector>

struct DovecotEnv {
  std::string Host;
  int Port = 0;         // plain POP3
  int TlsPort = 0;      // POP3 over TLS (implicit)
  std::string CACert;   // the test CA that signed the server's certificate
  std::string MailboxUser, MailboxPassword;
  int MailboxMessages = 0;
  std::string EmptyUser, EmptyPassword;
  // A user with one message of a few MB, and that message's file (CR LF).
  std::string LargeUser, LargePassword, LargeMessageFile;
  std::string LogFile;  // Dovecot's log (auth_verbose: one line per login attempt)
  std::string SamplesUser, SamplesPassword;  // tests/data/samples/*.eml
  int SamplesMessages = 0;

  // Reads the env file; false with the reason when it is missing or incomplete.
  static bool Load(DovecotEnv& env, std::string& why);
};

// The mailbox user's messages as the server serves them (tests/data/dovecot/
// <user>/*.eml in name order, every line ending in CR LF).
std::vector<std::string> DovecotMailboxMessages(const DovecotEnv& env);

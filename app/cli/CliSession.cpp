/*
 * Copies the connection options and password onto a POP3 component and opens the session at once;
 * the destructor closes it and swallows any exception, so unwinding after a failed command never
 * throws again.
 */
#include "app/cli/CliSession.h"

TCliSession::TCliSession(const TConnectionOptions& connection, const std::string& password) {
  pop3_.Host = connection.Host;
  pop3_.Port = connection.Port;
  pop3_.Username = connection.User;
  pop3_.Password = password;
  pop3_.APOP = connection.APOP;
  pop3_.TLS = connection.TLS;
  pop3_.CAFile = connection.CAFile;
  pop3_.VerifyPeer = connection.VerifyPeer;
  pop3_.MaxLineAction = maException;
  // The component counts milliseconds: the default of 60 seconds becomes 60000, and 0 stays 0.
  pop3_.ReadTimeout = connection.TimeoutSeconds * 1000;
  pop3_.OpenSession();
}

TCliSession::~TCliSession() {
  try {
    pop3_.CloseSession();
  } catch (...) {
    // The command's own outcome has been reported; a failing goodbye adds nothing.
  }
}


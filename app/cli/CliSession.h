#pragma once
// A POP3 session opened as the window's connect command opens it (USER and
// PASS, or APOP when asked), waiting at most TimeoutSeconds for each byte
// (0: for ever), and closed with QUIT when the
// object goes, whether the command succeeded or not.
#include <string>

#include "app/cli/CliOptions.h"
#include "pop3/IdPOP3.h"

class TIdMailStore;

class TCliSession {
public:
  // Connects, reads the greeting and logs in. Raises what OpenSession raises.
  TCliSession(const TConnectionOptions& connection, const std::string& password);
  // QUIT and close; never throws.
  ~TCliSession();
  TCliSession(const TCliSession&) = delete;
  TCliSession& operator=(const TCliSession&) = delete;

  TIdPOP3& POP3() { return pop3_; }

  // The account's local store; none when it could not be opened.
  TIdMailStore* Store = nullptr;

private:
  TIdPOP3 pop3_;
};

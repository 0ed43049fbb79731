/*
 * Builds POP3 script fragments for the scripted server and sets up a TIdPOP3 that fits them: user
 * alice, with the same password on both sides. The login in LoginSteps expects CAPA, then USER,
 * then PASS, in that order. Join concatenates fragments in argument order.
 */
#include "support/Pop3Sessions.h"

using namespace pop3script;

Pop3Script LoginSteps(const std::string& password, const std::string& capa) {
  return {Expect("CAPA"), Say(capa), Expect("USER alice"), Say("+OK\r\n"), Expect("PASS " + password), Say("+OK in\r\n")};
}

Pop3Script LoginScript(const std::string& password, const std::string& capa) {
  return Join({{Say("+OK POP3 ready\r\n")}, LoginSteps(password, capa)});
}

Pop3Script AfterLogin(const Pop3Script& steps) { return Join({LoginScript(), steps}); }

Pop3Script Join(std::initializer_list<Pop3Script> pieces) {
  Pop3Script joined;
  for (const Pop3Script& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

void AimAt(TIdPOP3& pop3, const ScriptedPop3Server& server, const std::string& password) {
  pop3.Host = "127.0.0.1";
  pop3.Port = server.Port();
  pop3.Username = "alice";
  pop3.Password = password;
}

void OpenLoggedIn(TIdPOP3& pop3, const ScriptedPop3Server& server, int readTimeoutMs) {
  AimAt(pop3, server);
  // The time-out is set before OpenSession, so the greeting and the login are already bounded by
  // it.
  pop3.ReadTimeout = readTimeoutMs;
  pop3.OpenSession();
}

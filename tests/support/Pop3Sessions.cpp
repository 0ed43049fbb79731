#include "support/Pop3Sessions.h"

using namespace pop3script;

Pop3Script LoginScript(const std::string& password) {
  return {Say("+OK POP3 ready\r\n"), Expect("CAPA"),          Say("-ERR\r\n"),  Expect("USER alice"),
          Say("+OK\r\n"),           Expect("PASS " + password), Say("+OK in\r\n")};
}

Pop3Script AfterLogin(const Pop3Script& steps) {
  Pop3Script script = LoginScript();
  script.insert(script.end(), steps.begin(), steps.end());
  return script;
}

void AimAt(TIdPOP3& pop3, const ScriptedPop3Server& server, const std::string& password) {
  pop3.Host = "127.0.0.1";
  pop3.Port = server.Port();
  pop3.Username = "alice";
  pop3.Password = password;
}

void OpenLoggedIn(TIdPOP3& pop3, const ScriptedPop3Server& server, int readTimeoutMs) {
  AimAt(pop3, server);
  pop3.ReadTimeout = readTimeoutMs;
  pop3.OpenSession();
}

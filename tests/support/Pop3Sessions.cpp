#include "support/Pop3Sessions.h"

using namespace pop3script;

Pop3Script LoginScript() {
  return {Say("+OK POP3 ready\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("+OK\r\n"), Expect("PASS pw"), Say("+OK in\r\n")};
}

void AimAt(TIdPOP3& pop3, const ScriptedPop3Server& server) {
  pop3.Host = "127.0.0.1";
  pop3.Port = server.Port();
  pop3.Username = "alice";
  pop3.Password = "pw";
}

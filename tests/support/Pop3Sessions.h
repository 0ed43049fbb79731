#pragma once
// Pieces of scripted POP3 sessions shared by the fault tests: the login a
// scripted server plays, and a client aimed at that server with the matching
// user name and password.
#include "pop3/IdPOP3.h"
#include "support/ScriptedPop3Server.h"

// Greeting, then USER alice / PASS pw accepted.
Pop3Script LoginScript();

// Points pop3 at server (127.0.0.1) with the login LoginScript expects.
void AimAt(TIdPOP3& pop3, const ScriptedPop3Server& server);

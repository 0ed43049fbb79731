#pragma once
// Pieces of scripted POP3 sessions shared by the fault tests: the login a
// scripted server plays, and a client aimed at that server with the matching
// user name and password.
#include <initializer_list>
#include <string>

#include "pop3/IdPOP3.h"
#include "support/ScriptedPop3Server.h"

// The CAPA answer of a server that lists no capabilities.
inline const std::string kNoCapabilities = "-ERR\r\n";

// CAPA answered with capa, then USER alice / PASS password accepted: the
// login after the greeting (which a TLS front in between may say itself).
Pop3Script LoginSteps(const std::string& password = "pw", const std::string& capa = kNoCapabilities);

// The greeting, then LoginSteps(password, capa).
Pop3Script LoginScript(const std::string& password = "pw", const std::string& capa = kNoCapabilities);

// LoginScript(), then steps.
Pop3Script AfterLogin(const Pop3Script& steps);

// The pieces one after the other.
Pop3Script Join(std::initializer_list<Pop3Script> pieces);

// Points pop3 at server (127.0.0.1) with the login LoginScript(password) expects.
void AimAt(TIdPOP3& pop3, const ScriptedPop3Server& server, const std::string& password = "pw");

// How long a test client waits for one answer: a broken script fails the
// test after this instead of hanging it.
inline constexpr int kScriptReadTimeoutMs = 5000;

// A client logged in on a scripted server: aimed at it, with the read
// time-out set, session opened (greeting and login played by the script).
void OpenLoggedIn(TIdPOP3& pop3, const ScriptedPop3Server& server, int readTimeoutMs = kScriptReadTimeoutMs);

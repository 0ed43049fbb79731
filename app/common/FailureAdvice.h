#pragma once
// What a failure means to the user of the window, in the window's language,
// with what to do about it. The library's own message stays the exact detail
// shown after this text; only failures a user can act on get an advice.
#include <exception>
#include <string>

#include "pop3/IdPOP3.h"

// Where the failure happened: while connecting (greeting, TLS, login) or in a
// mailbox command, whether the server's greeting had come, and how the
// session was to be reached.
struct TFailureContext {
  bool Connecting = false;
  bool Greeted = false;
  TIdTLSMode TLS = TIdTLSMode::None;
  int Port = TIdPOP3::kDefaultPort;
};

// The advice (UTF-8) for failure, or an empty text when the library's message
// says all there is (a server's refusal of a command, "Not Connected").
std::string FailureAdvice(const std::exception& failure, const TFailureContext& context);

// How long the window waits for a byte from the server before giving up.
inline constexpr int kWindowReadTimeoutMs = 60000;

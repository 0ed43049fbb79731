#pragma once
// What a failure means to the user of the window, in the window's language,
// with what to do about it. The library's own message stays the exact detail
// shown after this text. Every failure a user meets gets one, so no box
// speaks only the library's English.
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

// The advice (UTF-8) for failure; never empty: a failure without a more
// telling advice gets a general one.
std::string FailureAdvice(const std::exception& failure, const TFailureContext& context);

// How long the window waits for a byte from the server before giving up.
inline constexpr int kWindowReadTimeoutMs = 60000;

/*
 * Maps each TLS mode to its lowercase word and back, and picks a port when the mode changes.
 */
#include "app/common/TLSMode.h"

#include "headers/IdGlobal.h"

std::string TLSModeName(TIdTLSMode mode) {
  switch (mode) {
    case TIdTLSMode::Implicit:
      return "implicit";
    case TIdTLSMode::Stls:
      return "stls";
    case TIdTLSMode::None:
      break;
  }
  // None, and any value the switch does not list, reads as "none".
  return "none";
}

std::optional<TIdTLSMode> TLSModeFromName(std::string_view name) {
  // Matching asks each mode for its own word, so both directions stay in step.
  for (TIdTLSMode mode : {TIdTLSMode::None, TIdTLSMode::Stls, TIdTLSMode::Implicit})
    if (SameText(name, TLSModeName(mode))) return mode;
  return std::nullopt;
}

int ProposedPort(TIdTLSMode mode, int port) {
  if (mode == TIdTLSMode::Implicit && port == TIdPOP3::kDefaultPort) return TIdPOP3::kDefaultTLSPort;
  if (mode != TIdTLSMode::Implicit && port == TIdPOP3::kDefaultTLSPort) return TIdPOP3::kDefaultPort;
  return port;
}

#pragma once
// The words of the TLS modes, as settings files, the environment and the
// command line spell them, and the port to propose when the mode changes.
#include <optional>
#include <string>
#include <string_view>

#include "pop3/IdPOP3.h"

// The word of a TLS mode: "none", "stls", "implicit".
std::string TLSModeName(TIdTLSMode mode);
// The mode of such a word (any letter case); nothing for another word.
std::optional<TIdTLSMode> TLSModeFromName(std::string_view name);
// The port to propose when the user picks mode while port is set: the usual
// port of the new mode when port is the usual port of the other kind
// (110 -> 995 for implicit TLS, 995 -> 110 for none and STLS); else port.
int ProposedPort(TIdTLSMode mode, int port);

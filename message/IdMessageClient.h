#pragma once
// The message-reading client: a TCP client that reads messages (header and
// body) from its connection. The POP3 client derives from it.
#include "pop3/IdTCPClient.h"

class TIdMessageClient : public TIdTCPClient {};

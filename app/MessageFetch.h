#pragma once
// The POP3 client's two message fetches, as the window calls them:
// FetchHeader (TOP n 0) and FetchMessage (RETR n) into a message.
//
// They come with message reception. Until the client has them, the window
// still builds and the commands that read messages end with
// kFetchUnavailable in the error box; everything else works.
#include "headers/IdException.h"
#include "message/IdMessage.h"

inline constexpr const char* kFetchUnavailable = "Reading messages is not available in this build";

// Whether the client type can fetch messages.
template <class Client>
inline constexpr bool kCanFetchMessages = requires(Client& client, TIdMessage& message) {
  client.FetchHeader(1, message);
  client.FetchMessage(1, message);
};

template <class Client>
bool FetchHeaderOf(Client& client, int number, TIdMessage& message) {
  if constexpr (kCanFetchMessages<Client>)
    return client.FetchHeader(number, message);
  else
    throw EIdException(kFetchUnavailable);
}

template <class Client>
bool FetchMessageOf(Client& client, int number, TIdMessage& message) {
  if constexpr (kCanFetchMessages<Client>)
    return client.FetchMessage(number, message);
  else
    throw EIdException(kFetchUnavailable);
}

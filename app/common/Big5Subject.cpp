#include "app/common/Big5Subject.h"

#include "coders/IdCoderMIME.h"
#include "headers/IdGlobal.h"

namespace {

constexpr std::string_view kMarker = "=?big5?b?";
constexpr std::string_view kEnd = "?=";

// Base64 decoding of one payload; the window's messages are processed after
// it whether it succeeded or not.
std::string DecodePayload(const std::string& payload, const std::function<void()>& processMessages) {
  std::string decoded;
  try {
    decoded = TIdDecoderMIME::DecodeText(payload);
  } catch (...) {
    processMessages();
    throw;
  }
  processMessages();
  return decoded;
}

}  // namespace

std::string DecodeBig5Base64Words(std::string_view text, const std::function<void()>& processMessages) {
  std::string result;
  std::string rest(text);
  for (;;) {
    // Positions below count from 1, as TextPos does; the small-letter copy
    // has the same positions as the text.
    const std::string lower = Smalls(rest);
    const int marker = TextPos(kMarker, lower);
    if (marker == 0) break;
    const int endInTail = TextPos(kEnd, std::string_view(lower).substr(marker - 1));
    if (endInTail == 0) break;  // no closing "?=": the rest stays as it is
    const int end = marker - 1 + endInTail;
    const int payloadStart = marker + static_cast<int>(kMarker.size());
    const int payloadLength = end > payloadStart ? end - payloadStart : 0;
    result.append(rest, 0, marker - 1);
    result += DecodePayload(rest.substr(payloadStart - 1, payloadLength), processMessages);
    rest.erase(0, end + kEnd.size() - 1);
  }
  return result + rest;
}

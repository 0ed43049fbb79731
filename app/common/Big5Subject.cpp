#include "app/common/Big5Subject.h"

#include <optional>

#include "coders/IdCoderMIME.h"
#include "headers/IdGlobal.h"

namespace {

constexpr std::string_view kMarker = "=?big5?b?";
constexpr std::string_view kEnd = "?=";

// The bytes a payload encodes. Base64 without its "=" padding is common in
// subjects, so two or three characters past the last group of four are
// padded; a payload that leaves one character over cannot be Base64 and
// gives nothing (the caller then keeps the word as it came). The window's
// messages are processed after it whether it succeeded or not.
std::optional<std::string> DecodePayload(std::string_view payload, const std::function<void()>& processMessages) {
  std::optional<std::string> decoded;
  try {
    decoded = TIdDecoderMIME::DecodeUnpadded(payload);
  } catch (...) {
    processMessages();
    throw;
  }
  processMessages();
  return decoded;
}

}  // namespace

std::string DecodeBig5Base64Words(std::string_view text, const std::function<void()>& processMessages) {
  // The small-letter copy has the same positions as the text; both are
  // searched from left to right, each byte once.
  const std::string lower = Smalls(text);
  const TTextSearch search(lower);
  std::string result;
  std::size_t rest = 0;  // the text from here on is not copied yet
  for (;;) {
    const std::size_t marker = search.Find(kMarker, rest);
    if (marker == TTextSearch::npos) break;
    const std::size_t end = search.Find(kEnd, marker);
    if (end == TTextSearch::npos) break;  // no closing "?=": the rest stays as it is
    const std::size_t payloadStart = marker + kMarker.size();
    const std::string_view payload = text.substr(payloadStart, end > payloadStart ? end - payloadStart : 0);
    result.append(text.substr(rest, marker - rest));
    if (const std::optional<std::string> decoded = DecodePayload(payload, processMessages))
      result += *decoded;
    else
      result.append(text.substr(marker, end + kEnd.size() - marker));
    rest = end + kEnd.size();
  }
  result.append(text.substr(rest));
  return result;
}

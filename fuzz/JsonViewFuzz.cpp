// The message view of `show` and `open` from arbitrary bytes: the input is
// received as a RETR reply (ReceivedMessage.h), then written as JSON and as
// text. The JSON must parse, hold only valid UTF-8, and say what the view
// holds: the sender's texts can never move into another member (as a text
// spliced in at a marker once could), and every part is there with its lines.
// The text form must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli/MessageView.h"
#include "fuzz/ReceivedMessage.h"
#include "platform/IdCharset.h"
#include "platform/IdTempFile.h"

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

// A member that must be the view's own text, when that text is valid UTF-8
// (otherwise the writer replaces what is invalid, and only validity counts).
void RequireText(const nlohmann::json& member, const std::string& text) {
  Require(member.is_string());
  if (IsValidUtf8(text)) Require(member.get<std::string>() == text);
}

void RequireLines(const nlohmann::json& member, const std::vector<std::string>& lines, bool inFile) {
  Require(member.is_array());
  if (inFile) return;  // read back from the file as it is written: its count is the file's
  Require(member.size() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) RequireText(member[i], lines[i]);
}

void CheckJson(const TMessageView& view) {
  std::ostringstream out;
  WriteMessageJson(out, view);
  // Throws on any invalid UTF-8 or malformed JSON, which the fuzzer reports.
  const nlohmann::json json = nlohmann::json::parse(out.str());
  RequireText(json.at("subject"), view.Subject);
  RequireText(json.at("from"), view.From);
  RequireText(json.at("subject_raw"), view.SubjectRaw);
  RequireText(json.at("from_raw"), view.FromRaw);
  Require(json.at("limit_reached").get<bool>() == view.LimitReached);
  RequireLines(json.at("body"), view.Body, view.BodyInFile);
  const nlohmann::json& parts = json.at("parts");
  Require(parts.is_array() && parts.size() == view.Parts.size());
  for (std::size_t i = 0; i < view.Parts.size(); ++i) {
    const TPartView& part = view.Parts[i];
    RequireText(parts[i].at("name"), part.Name);
    Require(parts[i].at("size").get<std::int64_t>() == part.Size);
    if (!part.Attachment) RequireLines(parts[i].at("lines"), part.Lines, part.File != nullptr);
  }
}

void CheckText(const TMessageView& view) {
  std::ostringstream out;
  WriteMessageText(out, view);
  Require(IsValidUtf8(out.str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    TIdMessage message;
    ReceiveMessage(data, size, message);  // what was read before a failure is still shown
    const TMessageView view = ViewOf(message);
    CheckJson(view);
    CheckText(view);
  }
  RemoveTempFiles();
  return 0;
}

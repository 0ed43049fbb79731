#include "app/cli/JsonWriter.h"

#include <algorithm>

#include "platform/IdCharset.h"

namespace {

// Where the bytes end before a character cut at their end: at the last
// lead byte (at most three bytes back) when no well-formed character starts
// there; text.size() when none is cut. Bytes held back that never become a
// character are written, replaced as invalid, with the next piece or at the
// string's end.
std::size_t WholeCharactersEnd(std::string_view text) {
  const std::size_t lookBack = std::min<std::size_t>(3, text.size());
  for (std::size_t back = 1; back <= lookBack; ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return DecodeUtf8(text.substr(text.size() - back)).Length == 0 ? text.size() - back : text.size();
  }
  return text.size();
}

}  // namespace

void TJsonWriter::NextItem() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  TLevel& level = levels_.back();
  out_ << (level.empty ? "\n" : ",\n") << Indentation(levels_.size());
  level.empty = false;
}

void TJsonWriter::Open(char bracket, bool array) {
  NextItem();
  out_ << bracket;
  levels_.push_back({array});
}

void TJsonWriter::Close(char bracket) {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) out_ << "\n" << Indentation(levels_.size());
  out_ << bracket;
}

void TJsonWriter::BeginObject() { Open('{', false); }
void TJsonWriter::EndObject() { Close('}'); }
void TJsonWriter::BeginArray() { Open('[', true); }
void TJsonWriter::EndArray() { Close(']'); }

void TJsonWriter::Key(std::string_view key) {
  NextItem();
  WriteEscaped(key);
  out_ << ": ";
  afterKey_ = true;
}

void TJsonWriter::Value(const nlohmann::json& value) {
  NextItem();
  const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // The value's own lines, moved to the depth it stands at.
  const std::string indentation = Indentation(levels_.size());
  std::size_t from = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
    out_.write(text.data() + from, static_cast<std::streamsize>(end + 1 - from));
    out_ << indentation;
    from = end + 1;
  }
  out_.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

void TJsonWriter::WriteEscaped(std::string_view utf8) {
  const std::string quoted =
      nlohmann::json(std::string(utf8)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out_ << quoted;
}

void TJsonWriter::BeginString() {
  NextItem();
  out_ << '"';
  held_.clear();
}

void TJsonWriter::StringPiece(std::string_view utf8) {
  std::string joined;
  if (!held_.empty()) {
    joined = held_;
    joined.append(utf8);
    utf8 = joined;
  }
  const std::size_t whole = WholeCharactersEnd(utf8);
  const std::string quoted =
      nlohmann::json(std::string(utf8.substr(0, whole))).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out_.write(quoted.data() + 1, static_cast<std::streamsize>(quoted.size() - 2));  // without its quotes
  held_.assign(utf8.substr(whole));
}

void TJsonWriter::EndString() {
  if (!held_.empty()) {
    // A character the text never completed: replaced as invalid.
    const std::string rest = held_;
    held_.clear();
    const std::string quoted = nlohmann::json(rest).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out_.write(quoted.data() + 1, static_cast<std::streamsize>(quoted.size() - 2));
  }
  out_ << '"';
}

void TJsonWriter::EndDocument() { out_ << "\n"; }

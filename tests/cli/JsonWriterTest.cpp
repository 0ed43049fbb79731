// The streaming JSON writer: a text given in pieces is one JSON string
// whatever the pieces' edges cut, characters included, and bytes that never
// become a character are replaced as invalid, never dropped or moved.
#include "app/cli/JsonWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The pieces written as one string of an array, parsed back.
std::string WrittenInPieces(const std::vector<std::string>& pieces) {
  std::ostringstream out;
  TJsonWriter json(out);
  json.BeginArray();
  json.BeginString();
  for (const std::string& piece : pieces) json.StringPiece(piece);
  json.EndString();
  json.EndArray();
  json.EndDocument();
  return nlohmann::json::parse(out.str()).at(0).get<std::string>();
}

TEST(JsonWriter, PiecesCutAnywhereMakeOneStringOfWholeCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string text;
  };
  const Case cases[] = {
      {"whole pieces", {"ab", "c\"d"}, "abc\"d"},
      {"two bytes cut", {"a\xC3", "\xA4" "b"}, "a\xC3\xA4" "b"},
      {"three bytes cut after one", {"\xE4", "\xB8\xAD"}, "\xE4\xB8\xAD"},
      {"three bytes cut after two", {"\xE4\xB8", "\xAD"}, "\xE4\xB8\xAD"},
      {"four bytes over three pieces", {"\xF0\x9F", "\x98", "\x80!"}, "\xF0\x9F\x98\x80!"},
      {"a cut character never completed", {"a\xE4\xB8"}, "a" + replacement},
      {"an invalid byte at a piece's end", {"a\xFF", "b"}, "a" + replacement + "b"},
      {"empty pieces between", {"\xC3", "", "\xA4"}, "\xC3\xA4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, WrittenInPieces(c.pieces));
  }
}

}  // namespace

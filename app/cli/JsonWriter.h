#pragma once
// JSON written as it is made, in the layout WriteJson gives (JsonOutput.h):
// two blanks of indentation a level, invalid UTF-8 replaced by U+FFFD. Only
// what is being written is held: a list of any length, or a text of any
// length given in pieces, costs no more memory than its largest piece.
//
//   TJsonWriter json(out);
//   json.BeginObject();
//   json.Key("lines");
//   json.BeginArray();
//   json.BeginString(); json.StringPiece("a long "); json.StringPiece("line"); json.EndString();
//   json.EndArray();
//   json.EndObject();
//   json.EndDocument();   // the line end after the value
//
// Keys are written as given: the caller writes them in the order it wants
// (WriteJson's objects sort their keys).
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class TJsonWriter {
public:
  explicit TJsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The next member's key (inside an object).
  void Key(std::string_view key);
  // A whole value (a number, a text, null, or a small object or array).
  void Value(const nlohmann::json& value);
  // Key and Value.
  void Member(std::string_view key, const nlohmann::json& value) {
    Key(key);
    Value(value);
  }
  // A text written in pieces: a character cut by a piece's end is held
  // back until the next piece completes it.
  void BeginString();
  void StringPiece(std::string_view utf8);
  void EndString();
  // Ends the document with a line end.
  void EndDocument();

private:
  struct TLevel {
    bool array;
    bool empty = true;
  };
  // The separator and indentation before a new element or member.
  void NextItem();
  void Open(char bracket, bool array);
  void Close(char bracket);
  std::string Indentation(std::size_t depth) const { return std::string(depth * 2, ' '); }
  void WriteEscaped(std::string_view utf8);

  std::ostream& out_;
  std::vector<TLevel> levels_;
  bool afterKey_ = false;
  std::string held_;  // the start of a character cut by a piece's end
};

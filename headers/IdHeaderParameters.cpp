#include "headers/IdHeaderParameters.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "headers/IdGlobal.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One "name=value" of the value, read from pos; pos moves past its ";".
struct TRawParameter {
  std::string Name;
  std::string Value;
  bool Quoted = false;
};

// A quoted string from just after its opening quote: up to the closing quote
// (or the end), "\\" and "\"" unescaped; pos ends after the closing quote.
std::string ReadQuoted(std::string_view text, std::size_t& pos) {
  std::string value;
  while (pos < text.size() && text[pos] != '"') {
    if (text[pos] == '\\' && pos + 1 < text.size() && (text[pos + 1] == '"' || text[pos + 1] == '\\')) ++pos;
    value += text[pos++];
  }
  if (pos < text.size()) ++pos;  // the closing quote
  return value;
}

// The parameters after the first ";" (the first section is the type).
std::vector<TRawParameter> SplitParameters(std::string_view text) {
  std::vector<TRawParameter> parameters;
  std::size_t pos = 0;
  bool inQuotes = false;
  while (pos < text.size() && (inQuotes || text[pos] != ';')) {  // skip the type
    if (text[pos] == '"') inQuotes = !inQuotes;
    ++pos;
  }
  while (pos < text.size()) {
    ++pos;  // the ";"
    const std::size_t nameStart = pos;
    while (pos < text.size() && text[pos] != '=' && text[pos] != ';') ++pos;
    if (pos >= text.size() || text[pos] == ';') continue;  // no "=": not a parameter
    TRawParameter parameter{std::string(TrimBlanks(text.substr(nameStart, pos - nameStart))), {}, false};
    ++pos;  // the "="
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos < text.size() && text[pos] == '"') {
      ++pos;
      parameter.Value = ReadQuoted(text, pos);
      parameter.Quoted = true;
      while (pos < text.size() && text[pos] != ';') ++pos;  // anything after the closing quote
    } else {
      const std::size_t valueStart = pos;
      while (pos < text.size() && text[pos] != ';') ++pos;
      parameter.Value = std::string(TrimBlanks(text.substr(valueStart, pos - valueStart)));
    }
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

std::string PercentDecoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int escaped = text[i] == '%' ? HexByteAt(text, i + 1) : -1;
    if (escaped >= 0) {
      bytes += static_cast<char>(escaped);
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// "charset'language'text" of an extended first section: the charset is
// taken off the front of text; false (text unchanged) without both quotes.
bool TakeCharset(std::string& text, std::string& charset) {
  const std::size_t first = text.find('\'');
  if (first == std::string::npos) return false;
  const std::size_t second = text.find('\'', first + 1);
  if (second == std::string::npos) return false;
  charset = text.substr(0, first);
  text.erase(0, second + 1);
  return true;
}

// What follows name in an RFC 2231 parameter name: "*" (one extended value),
// "*N" or "*N*" (section N, plain or extended).
struct TSectionName {
  int Number = -1;  // -1: not a section
  bool Extended = false;
};

std::optional<TSectionName> ReadSectionName(std::string_view rest) {
  if (rest == "*") return TSectionName{-1, true};
  if (rest.empty() || rest[0] != '*') return std::nullopt;
  rest.remove_prefix(1);
  TSectionName section;
  section.Extended = !rest.empty() && rest.back() == '*';
  if (section.Extended) rest.remove_suffix(1);
  if (rest.empty() || rest.size() > 4 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  section.Number = std::stoi(std::string(rest));
  return section;
}

}  // namespace

std::optional<TIdHeaderParameter> FindHeaderParameter(std::string_view value, std::string_view name) {
  std::optional<TIdHeaderParameter> plain;
  std::optional<TIdHeaderParameter> single;             // name*=
  std::map<int, std::pair<bool, std::string>> sections;  // name*N[*]=
  for (TRawParameter& parameter : SplitParameters(value)) {
    if (parameter.Name.size() < name.size() || !SameText(std::string_view(parameter.Name).substr(0, name.size()), name))
      continue;
    const std::string_view rest = std::string_view(parameter.Name).substr(name.size());
    if (rest.empty()) {
      if (!plain) plain = TIdHeaderParameter{std::move(parameter.Value), {}, false, parameter.Quoted};
      continue;
    }
    const std::optional<TSectionName> section = ReadSectionName(rest);
    if (!section) continue;
    if (section->Number < 0) {
      if (!single) single = TIdHeaderParameter{std::move(parameter.Value), {}, true, parameter.Quoted};
    } else {
      sections.try_emplace(section->Number, section->Extended, std::move(parameter.Value));
    }
  }
  if (single) {
    if (TakeCharset(single->Value, single->Charset)) single->Value = PercentDecoded(single->Value);
    return single;
  }
  if (!sections.empty()) {
    TIdHeaderParameter joined{{}, {}, true, false};
    bool first = true;
    for (auto& [number, section] : sections) {
      auto& [extended, text] = section;
      if (extended && first) TakeCharset(text, joined.Charset);
      joined.Value += extended ? PercentDecoded(text) : text;
      first = false;
    }
    return joined;
  }
  return plain;
}

std::string MediaType(std::string_view contentType) {
  return Trim(Smalls(contentType.substr(0, contentType.find(';'))));
}

std::string CharsetOf(std::string_view contentType) {
  const std::optional<TIdHeaderParameter> charset = FindHeaderParameter(contentType, "charset");
  return charset ? Trim(charset->Value) : std::string();
}

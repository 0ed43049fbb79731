/*
 * Reads one section of an INI text line by line, keeping key=value pairs only while the last
 * header named that section; a later duplicate key overwrites the earlier one.
 */
#include "app/cli/IniFile.h"

#include "headers/IdGlobal.h"

namespace {

// Undoes the quoting of a value: "a \"b\"" -> a "b". An unquoted value is
// taken as it stands (trimmed).
std::string UnquoteValue(std::string_view raw) {
  const std::string value = Trim(raw);
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string out;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    char c = value[i];
    // A backslash right before the closing quote is kept as it stands; an unknown escape such as
    // \x yields just x.
    if (c == '\\' && i + 2 < value.size()) {
      c = value[++i];
      if (c == 't') c = '\t';
      else if (c == 'n') c = '\n';
      else if (c == 'r') c = '\r';
    }
    out += c;
  }
  return out;
}

bool IsComment(std::string_view line) { return line.empty() || line.front() == ';' || line.front() == '#'; }

}  // namespace

TIniSection ReadIniSection(std::istream& in, std::string_view section) {
  TIniSection values;
  bool inSection = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = Trim(line);
    if (IsComment(text)) continue;
    if (text.front() == '[') {
      // A header without a closing bracket ends the current section without starting one.
      inSection = text.back() == ']' && SameText(std::string_view(text).substr(1, text.size() - 2), section);
      continue;
    }
    const std::size_t equals = text.find('=');
    // Lines before any header, or without '=', are skipped.
    if (!inSection || equals == std::string::npos) continue;
    values[Trim(std::string_view(text).substr(0, equals))] = UnquoteValue(std::string_view(text).substr(equals + 1));
  }
  return values;
}

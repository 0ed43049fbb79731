// Header list: the input's lines become a header list; the input's first line
// (any bytes up to LF) is split at its first ":" into a name and a value that
// are set, read back and removed again.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "headers/IdGlobal.h"
#include "message/IdHeaderList.h"

namespace {
bool IsToken(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-') return false;
  return true;
}

bool HasControlBytes(const std::string& text) {
  for (unsigned char c : text)
    if (c < 32 && c != '\t') return true;
  return false;
}

std::string WithoutBlanks(const std::string& text) {
  std::string result;
  for (char c : text)
    if (c != ' ' && c != '\t') result += c;
  return result;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && (input[0] & 1)) SetMultiByteTextSearch(0x81, 0xFE);
  else SetSingleByteTextSearch();

  TIdHeaderList list;
  list.SetText(input);
  const std::string first = input.substr(0, input.find('\n'));
  std::size_t cut = first.find(':');
  if (cut == std::string::npos) cut = first.size();
  const std::string name = first.substr(0, cut);
  const std::string value = cut < first.size() ? first.substr(cut + 1) : std::string();

  list.SetHeader(name, value);
  for (int i = 0; i < list.Count(); ++i) (void)list.HeaderValueAt(i);
  // Folding may only change white space (and add a blank after a cut comma):
  // for a plain name and a value without control bytes, the other bytes read
  // back unchanged and in order. An empty value removes the first header of
  // that name instead, and a later duplicate then answers: nothing to compare.
  if (IsToken(name) && !value.empty() && !HasControlBytes(value) &&
      WithoutBlanks(list.HeaderValue(name)) != WithoutBlanks(value))
    __builtin_trap();
  list.SetHeader(name, "");
  (void)WrapHeaderText(input, "\r\n ", "\t ,", 1 + static_cast<int>(size % 100));
  return 0;
}

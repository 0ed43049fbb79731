/*
 * Holds a reply's code as a number and as a tag, kept in step by the two setters, and fills both
 * from a reply's raw lines.
 */
#include "pop3/IdRFCReply.h"

#include "headers/IdGlobal.h"

void TIdRFCReply::SetNumericCode(int code) {
  numericCode_ = code;
  if (code > 0) textCode_ = std::to_string(code);
}

void TIdRFCReply::SetTextCode(const std::string& code) {
  textCode_ = code;
  if (!code.empty()) numericCode_ = IntOrDefault(code, 0);
}

void TIdRFCReply::Clear() {
  numericCode_ = 0;
  textCode_.clear();
  text_.Clear();
}

void TIdRFCReply::ParseReplyLines(const TStrings& lines) {
  Clear();
  if (lines.Empty()) return;
  std::string code = Trim(std::string_view(lines[0]).substr(0, 4));
  // "250-" becomes "250", so a continued reply's code matches its final line's.
  if (code.size() == 4 && code[3] == '-') code.resize(3);
  SetTextCode(code);
  for (const std::string& line : lines) text_.Add(line.size() > 4 ? line.substr(4) : std::string());
}

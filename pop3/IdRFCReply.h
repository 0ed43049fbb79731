#pragma once
// The reply record: a server's reply to a command (or its greeting), with its
// code as a number and as a tag, and its text lines without the tags.
#include <cstdint>
#include <string>
#include <vector>

#include "headers/IdClasses.h"

// Reply codes passed to and returned by the command operations.
using TIdReplyCode = std::int16_t;
// Allowed reply codes; an empty list allows every code.
using TIdReplyCodes = std::vector<TIdReplyCode>;

class TIdRFCReply {
public:
  // The record starts cleared.
  TIdRFCReply() = default;

  int NumericCode() const { return numericCode_; }
  // A value above 0 also sets TextCode to its decimal text; 0 or less leaves
  // TextCode as it is.
  void SetNumericCode(int code);

  const std::string& TextCode() const { return textCode_; }
  // A non-empty text also sets NumericCode to its integer value, or to 0 when
  // it is not an integer ("+OK", "-ERR"); an empty text leaves NumericCode.
  void SetTextCode(const std::string& code);

  // The reply's lines without their tags.
  const TStrings& Text() const { return text_; }
  TStrings& Text() { return text_; }
  void SetText(const TStrings& lines) { text_.Assign(lines); }

  // NumericCode 0, TextCode and Text empty.
  void Clear();

  // Fills the record from the lines of one reply: the code is the first line's
  // first four bytes, trimmed, without a fourth "-" ("250-" -> "250"); every
  // line contributes its text from the fifth byte on. No lines: cleared.
  //   "+OK 2 320"  -> TextCode "+OK", NumericCode 0, Text ["2 320"]
  //   "250-first", "250 last" -> 250, ["first", "last"]
  void ParseReplyLines(const TStrings& lines);

private:
  int numericCode_ = 0;
  std::string textCode_;
  TStrings text_;
};

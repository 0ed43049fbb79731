/*
 * Checks how a reply object splits server lines into a text code, a numeric code and text lines,
 * and how setting either code updates the other. Parsing replaces whatever the object held before,
 * and a tag that is not an integer gives numeric code 0.
 */
#include "pop3/IdRFCReply.h"

#include <gtest/gtest.h>

namespace {

TStrings Lines(std::initializer_list<const char*> lines) {
  TStrings result;
  for (const char* line : lines) result.Add(line);
  return result;
}

TEST(IdRFCReply, ParseReplyLines) {
  struct Case {
    const char* name;
    TStrings lines;
    const char* textCode;
    int numericCode;
    std::vector<std::string> text;
  };
  // The "+OK" text loses its separating blank but the "-ERR" text keeps it. A lone tag gives one
  // empty text line. "1 x" becomes the whole text code with number 0, and no lines leave
  // everything empty.
  const Case cases[] = {
      {"pop3-ok", Lines({"+OK 2 320"}), "+OK", 0, {"2 320"}},
      {"pop3-err-keeps-leading-blank", Lines({"-ERR no such message"}), "-ERR", 0, {" no such message"}},
      {"numeric", Lines({"250 OK"}), "250", 250, {"OK"}},
      {"tag-alone", Lines({"+OK"}), "+OK", 0, {""}},
      {"multi-line", Lines({"250-first", "250-second", "250 last"}), "250", 250, {"first", "second", "last"}},
      {"short-code-trimmed", Lines({"1 x"}), "1 x", 0, {""}},
      {"no-lines", Lines({}), "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdRFCReply reply;
    // Each case starts from 99, so an expected 0, including the one for no lines at all, shows
    // that parsing resets the earlier number.
    reply.SetNumericCode(99);
    reply.ParseReplyLines(c.lines);
    EXPECT_EQ(c.textCode, reply.TextCode());
    EXPECT_EQ(c.numericCode, reply.NumericCode());
    EXPECT_EQ(c.text, reply.Text().Lines());
  }
}

TEST(IdRFCReply, CodeSettersKeepEachOtherInStep) {
  TIdRFCReply reply;
  EXPECT_EQ(0, reply.NumericCode());
  EXPECT_EQ("", reply.TextCode());

  reply.SetNumericCode(250);
  EXPECT_EQ("250", reply.TextCode());
  reply.SetNumericCode(0);
  EXPECT_EQ("250", reply.TextCode()) << "0 or less leaves the text code";
  EXPECT_EQ(0, reply.NumericCode());

  // A non-integer tag sets the number to 0, while the text stays "+OK".
  reply.SetTextCode("+OK");
  EXPECT_EQ(0, reply.NumericCode()) << "not an integer";
  reply.SetNumericCode(1);
  EXPECT_EQ("1", reply.TextCode());
  reply.SetTextCode("");
  EXPECT_EQ(1, reply.NumericCode()) << "an empty text leaves the number";

  reply.Text().Add("x");
  // Clear resets both codes and empties the text.
  reply.Clear();
  EXPECT_EQ(0, reply.NumericCode());
  EXPECT_EQ("", reply.TextCode());
  EXPECT_TRUE(reply.Text().Empty());
}

}  // namespace

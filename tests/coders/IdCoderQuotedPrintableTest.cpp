/*
 * Tests the quoted-printable decoder's whole-text DecodeText against its line-wise DecodeLine and
 * its stateful DecodeToStream. The case table fixes how escapes, soft breaks, trailing blanks and
 * a stray '=' are read. The other tests require DecodeLine(line) to equal DecodeText(line + CR
 * LF), exhaustively for short lines and also for a line longer than the internal scratch. A body
 * split between two DecodeToStream calls on one decoder must also decode as it does whole.
 */
#include "coders/IdCoderQuotedPrintable.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/coders/DecoderTestUtil.h"

namespace {

TEST(IdDecoderQuotedPrintable, DecodesText) {
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"empty", "", ""},
      {"escape in capitals", "a=3Db", "a=b"},
      {"escape in small letters", "a=3db", "a=b"},
      {"soft line break", "abc=\r\n", "abc"},
      {"soft break takes at most two line-break characters", "a=\r\n\r\nb", "a\r\nb"},
      {"trailing blanks dropped, break kept", "abc  \t\r\n", "abc\r\n"},
      {"blanks before an inner break stay", "a \r\nb", "a \r\nb"},
      {"blank after an escaped space dropped", "a=20 \r\n", "a \r\n"},
      {"escaped space before CR LF", "a=20\r\n", "a \r\n"},
      {"escaped space before lone LF", "a=20\n", "a \r\n"},
      {"escaped space inside", "a=20b", "a b"},
      {"stray = before a letter stays", "a=Zb", "a=Zb"},
      {"stray = before a blank stays", "a= b", "a= b"},
      {"one digit then a non-digit stays", "a=4g", "a=4g"},
      {"double =: the first stays", "==41", "=A"},
      {"escaped line break", "=0D=0A", "\r\n"},
      {"one digit at the very end stays", "x=A", "x=A"},
      {"= at the very end", "abc=", "abc"},
      {"high bytes", "caf=C3=A9", "caf\xC3\xA9"},
      {"only blanks", " \t ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison is made in hex because many expected strings hold CR, LF or bytes above 127.
    EXPECT_EQ(Hex(TIdDecoderQuotedPrintable::DecodeText(c.text)), Hex(c.bytes));
  }
}

TEST(IdDecoderQuotedPrintable, DecodeLineActsAsLinePlusCrLf) {
  // Each line is compared with its text form plus CR LF, covering a trailing '=', trailing blanks,
  // a trailing escape, a lone digit after '=', and a stray CR.
  for (const char* line : {"", "abc=", "abc  \t", "a=20", "x=A", "=", "a=3Db", "trailing =20 ", "=\r"}) {
    SCOPED_TRACE(line);
    const std::string viaText = TIdDecoderQuotedPrintable::DecodeText(std::string(line) + "\r\n");
    const std::string viaLine = Collect([&](TStream& s) { TIdDecoderQuotedPrintable::DecodeLine(line, s); });
    EXPECT_EQ(Hex(viaLine), Hex(viaText));
  }
  // A line longer than the stack scratch goes the same way.
  const std::string longLine = std::string(5000, 'x') + "=41=";
  // 5000 'x' followed by "=41=" decodes to the run plus 'A'; the final '=' is a soft break, so no
  // CR LF follows.
  EXPECT_EQ(Collect([&](TStream& s) { TIdDecoderQuotedPrintable::DecodeLine(longLine, s); }),
            std::string(5000, 'x') + "A");
}

// Every short line over the characters that matter near a line end.
TEST(IdDecoderQuotedPrintable, DecodeLineAgreesOnAllShortLines) {
  // Nine characters: '=', '2', '0' and 'A' build escapes, 'g' breaks one, and blank, tab, CR and
  // LF meet the line end.
  const std::string_view alphabet = "=20Ag \t\r\n";
  // Lengths 0 to 6 over nine characters give (9^7 − 1) / 8 = 597871 lines in all.
  for (std::size_t length = 0; length <= 6; ++length) {
    std::vector<std::size_t> digits(length, 0);
    for (bool more = true; more;) {
      std::string line;
      for (std::size_t d : digits) line += alphabet[d];
      const std::string viaText = TIdDecoderQuotedPrintable::DecodeText(line + "\r\n");
      const std::string viaLine = Collect([&](TStream& s) { TIdDecoderQuotedPrintable::DecodeLine(line, s); });
      // ASSERT stops at the first mismatch, so one fault does not flood the output with thousands
      // of failures.
      ASSERT_EQ(Hex(viaLine), Hex(viaText)) << Hex(line);
      more = false;
      // digits works as a base-9 counter, least significant place first. A place that reaches 9
      // resets to 0 and carries, and the loop ends once every place has wrapped. For length 0 the
      // loop does not run, so the empty line is tried once.
      for (std::size_t k = 0; k < length && !more; ++k) {
        more = ++digits[k] < alphabet.size();
        if (!more) digits[k] = 0;
      }
    }
  }
}

TEST(IdDecoderQuotedPrintable, BodyDecodesTheSameAtEveryLineSplit) {
  // The lines mix soft breaks, escapes in both cases, an empty line, a lone digit after '=', and
  // stray '=', so what happens across a line end matters.
  const std::vector<std::string> lines = {
      "Caf=C3=A9 au lait, soft=",   "break joins this line", "tab=09end=20",
      "=3D=3d literal equals",      "",                      "x=A",
      "stray = and =ZZ stay",       "last soft break=",      "end",
  };
  std::string body;
  // Each line gets the CR LF that DecodeLine adds on its own.
  for (const auto& line : lines) body += line + "\r\n";
  const std::string whole = TIdDecoderQuotedPrintable::DecodeText(body);

  const std::string lineByLine = Collect([&](TStream& s) {
    for (const auto& line : lines) TIdDecoderQuotedPrintable::DecodeLine(line, s);
  });
  EXPECT_EQ(Hex(lineByLine), Hex(whole));

  for (std::size_t split = 0; split <= lines.size(); ++split) {
    SCOPED_TRACE(split);
    std::string first, second;
    // Lines before split go to the first chunk. Split runs from 0 through 9, so both an empty
    // first chunk and an empty second chunk are tried.
    for (std::size_t i = 0; i < lines.size(); ++i) (i < split ? first : second) += lines[i] + "\r\n";
    const std::string parts = Collect([&](TStream& s) {
      // One decoder takes both chunks, so whatever it holds after the first chunk, such as the
      // soft break ending "soft=" at split 1, must be handled for the joined result to match.
      TIdDecoderQuotedPrintable decoder;
      decoder.DecodeToStream(first, s);
      decoder.DecodeToStream(second, s);
    });
    EXPECT_EQ(Hex(parts), Hex(whole));
  }
}

}  // namespace

// The readable text of HTML messages: tags out, references decoded, hidden
// content and pictures left out, white space as a browser lays it out.
#include "app/common/HtmlText.h"

#include <gtest/gtest.h>

namespace {

// A line break ends a line and a paragraph leaves a blank line. Cells of a row are joined by a
// space, with each row on its own line. pre keeps spaces and breaks, and C1 numeric references go
// through Windows-1252. &#0; is replaced rather than kept. An unclosed tag or comment drops
// everything after it.
TEST(HtmlText, TextOfDocuments) {
  struct Case {
    const char* name;
    const char* html;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"paragraphs and line breaks", "<P>one<BR/>two</P><p>three</p>", {"one", "two", "", "three"}},
      {"white space collapsed", "  a \r\n\t b  <span> c </span>\n", {"a b c"}},
      {"head, style, script and comments left out",
       "<html><head><title>T</title><style>p{color:red}</style></head><body>"
       "<!-- a <p>comment</p> --><script>if (a < b) x();</script>text</body></html>",
       {"text"}},
      {"closing tag in capitals", "<SCRIPT>x</Script >after", {"after"}},
      {"pictures and links leave their text only",
       "<img src=\"http://example.org/track.gif\" alt=\"x\"><a href=\"http://example.org/\">link</a>", {"link"}},
      {"quoted attribute holding >", "<a title=\"a > b\">in</a>", {"in"}},
      {"table cells", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", {"a b", "c"}},
      {"list items", "<ul><li>one</li><li>two</li></ul>", {"one", "two"}},
      {"pre keeps its lines and blanks", "<pre>a  b\r\n  c</pre>d", {"a  b", "  c", "", "d"}},
      {"named, decimal and hex references", "&lt;&amp;&gt; &quot;&eacute;&euro;&#21488;&#x5317;&nbsp;.",
       {"<&> \"é€台北\xC2\xA0."}},
      {"C1 reference read as Windows-1252", "&#150;&#x80;", {"–€"}},
      {"unknown or unterminated references stay", "&bogus; AT&T &#xZZ; &#0;", {"&bogus; AT&T &#xZZ; \xEF\xBF\xBD"}},
      {"a lone < is text", "a < b and 1<2", {"a < b and 1<2"}},
      {"unclosed tag ends the text", "before<p class=\"x", {"before"}},
      {"unclosed comment ends the text", "before<!-- never closed <p>x</p>", {"before"}},
      {"empty document", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.lines, HtmlToTextLines(c.html));
  }
}

// The text of a stream fed in blocks of the given size.
std::string StreamedText(std::string_view html, std::size_t block) {
  // Write appends the text it can already produce. Finish flushes what is still pending, such as a
  // trailing "&amp" or "<".
  THtmlTextStream stream;
  std::string text;
  // substr clamps at the end, so the last block may be short: 10 characters in blocks of 3 are fed
  // as 3, 3, 3, 1.
  for (std::size_t at = 0; at < html.size(); at += block) stream.Write(html.substr(at, block), text);
  stream.Finish(text);
  return text;
}

TEST(HtmlText, BlockEdgesCutNothing) {
  const char* documents[] = {
      "<P>one<BR/>two</P><p>three</p>",
      "<html><head><style>p{color:red}</style></head><body><!-- a <p>comment</p> --><script>if (a < b) x();"
      "</SCRIPT >text</body></html>",
      "<a title=\"a > b\">in</a><pre>a  b\r\n  c</pre>d",
      "&lt;&amp;&gt; &quot;&eacute;&#21488;&#x5317; &bogus; AT&T &#xZZ; &&amp;&&lt;",
      "a < b and 1<2<!-- x --->y<!--->z-->w<!p>q<! x>",
      "\xE5\x8F\xB0 &amp\xE5\x8C\x97;",
      "before<p class=\"x",
      "&amp",
      "text<",
  };
  for (const char* html : documents) {
    SCOPED_TRACE(html);
    // One block longer than the document gives the reference text. Blocks of 1, 2, 3 and 5 then
    // cut tags, references, comments and multibyte UTF-8 at every position.
    const std::string whole = StreamedText(html, std::string_view(html).size() + 1);
    for (std::size_t block : {1, 2, 3, 5}) EXPECT_EQ(whole, StreamedText(html, block)) << block;
  }
  // "--->" still closes a comment. "<!--->" does not, so "z" stays hidden until the next "-->".
  // "<!p>" and "<! x>" are dropped, which leaves "ywq".
  EXPECT_EQ(std::vector<std::string>{"ywq"}, HtmlToTextLines("<!-- x --->y<!--->z-->w<!p>q<! x>"));
  // A "<" with nothing after it stays as text when the input ends.
  EXPECT_EQ(std::vector<std::string>{"text<"}, HtmlToTextLines("text<"));
}

TEST(HtmlText, AmpersandsWithoutReferencesStayText) {
  // Each "&" looks a bounded way ahead for its ";", however long the text.
  const std::string ampersands(100000, '&');
  // The final ";" does not turn the run into a reference, so the output equals the input character
  // for character.
  const std::vector<std::string> lines = HtmlToTextLines(ampersands + ";");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(ampersands + ";", lines[0]);
}

}  // namespace

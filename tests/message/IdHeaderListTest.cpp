/*
 * Tests TIdHeaderList, a list of raw header lines. It covers looking headers up by name, unfolding
 * continuation lines on read, and SetHeader, which replaces, appends or removes a header and folds
 * long values on write. It also covers PutFolded and the WrapHeaderText helper. Several cases
 * switch the global text search mode to double-byte, where a lead byte and the byte after it count
 * as one character, which changes where a colon or a cut may fall.
 */
#include "message/IdHeaderList.h"

#include <gtest/gtest.h>

#include <vector>

#include "headers/IdGlobal.h"

namespace {
// Adds each string as one line, so the cases control exactly how lines and continuations are laid
// out.
TIdHeaderList ListOf(const std::vector<std::string>& lines) {
  TIdHeaderList list;
  for (const auto& line : lines) list.Add(line);
  return list;
}

std::vector<std::string> LinesOf(const TStrings& list) { return list.Lines(); }

class HeaderListTest : public ::testing::Test {
protected:
  void SetUp() override { SetSingleByteTextSearch(); }
  // Some cases switch to double-byte search, and that mode is global, so single-byte mode is
  // restored after every test.
  void TearDown() override { SetSingleByteTextSearch(); }
};
}  // namespace

// A line starting with a tab or blank continues the header above it and is joined with one blank.
// A blank-only continuation adds nothing, an empty line ends the run, and the first of several
// duplicate headers is the one read.
TEST_F(HeaderListTest, ValueUnfoldsContinuationLines) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* header;
    const char* value;
  } cases[] = {
      {"tab-and-blank-continuations", {"Subject: A", "\tB", "  C", "From: x"}, "subject", "A B C"},
      {"empty-first-line", {"Subject:", " D"}, "Subject", "D"},
      {"blank-only-continuation-adds-nothing", {"Subject: A ", "   ", "\t B  "}, "Subject", "A B"},
      {"empty-line-ends-the-run", {"Subject: A", "", " B"}, "Subject", "A"},
      {"first-of-duplicates", {"Received: one", " more", "Received: two"}, "RECEIVED", "one more"},
      {"blanks-before-colon-are-no-part-of-name", {"Subject \t: A"}, "Subject", "A"},
      {"absent", {"From: a"}, "To", ""},
      {"value-trimmed", {"To:\t a@b \r"}, "to", "a@b"},
      {"line-without-colon-never-found", {"NoColonHere"}, "NoColonHere", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TIdHeaderList list = ListOf(c.lines);
    EXPECT_EQ(list.HeaderValue(c.header), c.value);
  }
}

TEST_F(HeaderListTest, NamesAndIndexes) {
  const TIdHeaderList list = ListOf({"Subject : A", "NoColon", " cont: x", "X-A:b:c", "Date: d"});
  // HeaderNameAt keeps the blank before the colon, while FindHeader ignores it.
  EXPECT_EQ(list.HeaderNameAt(0), "Subject ");
  EXPECT_EQ(list.FindHeader("subject"), 0);  // blanks before the colon are no part of the name
  EXPECT_EQ(list.HeaderValue("Subject"), "A");
  EXPECT_EQ(list.HeaderNameAt(1), "");
  EXPECT_EQ(list.FindHeader(""), 1);  // only an empty name finds a line without ":"
  // With no colon, the value is taken from the second character on, giving "oColon". The next line
  // starts with a blank, so it is joined on as a continuation.
  EXPECT_EQ(list.HeaderValueAt(1), "oColon cont: x");  // the next line continues it
  // The same continuation line can still be found under its own name, leading blank included.
  EXPECT_EQ(list.FindHeader(" cont"), 2);
  EXPECT_EQ(list.FindHeader("x-a"), 3);
  // The name ends at the first colon, and the value keeps any later colons.
  EXPECT_EQ(list.HeaderValueAt(3), "b:c");
  EXPECT_EQ(list.FindHeader("date"), 4);
  // A prefix of a name does not match: "Dat" does not find "Date".
  EXPECT_EQ(list.FindHeader("Dat"), -1);
  // Indexes outside the list give an empty value.
  EXPECT_EQ(list.HeaderValueAt(-1), "");
  EXPECT_EQ(list.HeaderValueAt(5), "");
}

// A lookup matches a line's whole name (up to its first colon, blanks
// before the colon dropped), whatever else the line holds, in either text
// search mode; a name of double-byte text ends where the double-byte
// search finds the colon.
TEST_F(HeaderListTest, LookupMatchesTheWholeNameOnly) {
  struct Case {
    const char* name;
    bool doubleByte;
    std::vector<std::string> lines;
    const char* header;
    int index;
  } cases[] = {
      {"longer-name-first", false, {"Subject-Extra: x", "Subjects: y", "Subject: z"}, "Subject", 2},
      {"case-and-tab-before-colon", false, {"sUBJECT\t : x"}, "Subject", 0},
      {"name-without-colon", false, {"Subject", "Subject x: y"}, "Subject", -1},
      {"name-after-a-colon", false, {"X: Subject: y"}, "Subject", -1},
      {"continuation-line", false, {"X: a", " Subject: y"}, "Subject", -1},
      {"empty-value", false, {"Subject:"}, "Subject", 0},
      {"shorter-line", false, {"Sub"}, "Subject", -1},
      {"lead-byte-before-colon", true, {"\x81:x", "Subject: y"}, "Subject", 1},
      {"double-byte-name", true, {"\xA4\xA4: v"}, "\xA4\xA4", 0},
      {"colon-inside-a-double-byte-character", true, {"\xA4:Subject: x"}, "\xA4", -1},
      {"the-same-line-single-byte", false, {"\xA4:Subject: x"}, "\xA4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetMultiByteTextSearch(0x81, 0xFE) makes every byte in that range a lead byte, so the byte
    // after it belongs to the same character.
    if (c.doubleByte)
      SetMultiByteTextSearch(0x81, 0xFE);
    else
      SetSingleByteTextSearch();
    // In double-byte mode, "\xA4:" is one character, so the first real colon is the one after
    // "Subject". That makes the line's name "\xA4:Subject" and leaves "\xA4" unmatched, whereas
    // single-byte mode ends the name at the first byte's colon.
    EXPECT_EQ(ListOf(c.lines).FindHeader(c.header), c.index);
  }
}

// An empty value removes the first matching header with its continuation lines, or changes nothing
// if the header is absent. A new header is appended at the end. An existing one is replaced in
// place under the name as given, its continuations are dropped, and later duplicates are kept.
TEST_F(HeaderListTest, SetHeaderReplacesAppendsAndRemoves) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* header;
    const char* value;
    std::vector<std::string> after;
  } cases[] = {
      {"remove-absent-changes-nothing", {"From: a", " b"}, "Content-Type", "", {"From: a", " b"}},
      {"remove-with-continuations",
       {"Content-Type: multipart/mixed;", "\tboundary=x", "From: a"}, "content-type", "", {"From: a"}},
      {"append-when-absent", {"From: a"}, "To", "b@c", {"From: a", "To: b@c"}},
      {"replace-first-keeps-position-and-duplicates",
       {"to: old", " folded", "From: a", "To: second"}, "To", "new", {"To: new", "From: a", "To: second"}},
      {"remove-first-of-duplicates-keeps-later-one",
       {"Subject:", "Subject:", "\t!N", "\t!N"}, "Subject", "", {"Subject:", "\t!N", "\t!N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdHeaderList list = ListOf(c.before);
    list.SetHeader(c.header, c.value);
    EXPECT_EQ(LinesOf(list), c.after);
  }
}

TEST_F(HeaderListTest, RemoveContinuationLinesStopsAtEmptyOrOtherLine) {
  // Removal stops at the empty line, so " z" after it stays.
  TIdHeaderList list = ListOf({"A: 1", " x", "\ty", "", " z"});
  list.RemoveContinuationLines(0);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"A: 1", "", " z"}));
  // Index 2 is now " z", the last line, so there is nothing after it to remove.
  list.RemoveContinuationLines(2);  // last line: nothing after it
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(HeaderListTest, SetHeaderFoldsLongValues) {
  const std::string unbreakable(100, 'x');
  // The only blank here sits just before the last character. The test expects no cut there, so the
  // 80-column line stays whole.
  const std::string eighty = "X: " + std::string(75, 'a') + " b";
  ASSERT_EQ(eighty.size(), 80u);
  // The quoted part is 83 characters. Since no cut may fall inside quotes, its continuation line
  // is 84 long, wider than the usual limit.
  const std::string quoted = "\"" + std::string(40, 'q') + " " + std::string(40, 'q') + "\" <a@b>";
  struct Case {
    const char* name;
    std::string header, value;
    std::vector<std::string> lines;
  } cases[] = {
      {"unbreakable-value-moves-whole", "Content-Type", unbreakable, {"Content-Type:", " " + unbreakable}},
      {"eighty-columns-stay-one-line", "X", eighty.substr(3), {eighty}},
      {"no-cut-inside-quotes", "From", quoted, {"From:", " " + quoted.substr(0, 83), " <a@b>"}},
      {"cut-after-blank",
       "Subject", std::string(40, 'a') + " " + std::string(40, 'b'),
       {"Subject: " + std::string(40, 'a'), " " + std::string(40, 'b')}},
      {"cut-after-comma", "To", std::string(40, 'a') + "," + std::string(40, 'b'),
       {"To: " + std::string(40, 'a') + ",", " " + std::string(40, 'b')}},
      {"short-value", "Subject", "hi", {"Subject: hi"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from one existing line, to show that the new header is appended after it.
    TIdHeaderList list = ListOf({"Date: d"});
    list.SetHeader(c.header, c.value);
    std::vector<std::string> expected{"Date: d"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(LinesOf(list), expected);
  }
}

// Reading back unfolds the written lines. A run of white space at a cut becomes one blank, and a
// comma at a cut gains a blank after it.
TEST_F(HeaderListTest, SetThenReadBackRoundTrips) {
  struct Case {
    const char* name;
    std::string value, readBack;
  } cases[] = {
      {"short", "plain value", "plain value"},
      {"long-words", std::string(50, 'a') + "  " + std::string(50, 'b'),
       std::string(50, 'a') + " " + std::string(50, 'b')},  // white space at a cut becomes one blank
      {"comma-gains-blank", std::string(60, 'a') + "," + std::string(30, 'b'),
       std::string(60, 'a') + ", " + std::string(30, 'b')},
      {"many-words", "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen",
       "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdHeaderList list;
    list.SetHeader("Subject", c.value);
    EXPECT_EQ(list.HeaderValue("SUBJECT"), c.readBack);
    // Every written line stays within 78 characters.
    for (int i = 0; i < list.Count(); ++i) EXPECT_LE(list[i].size(), 78u) << list[i];
    // Removing the only header leaves the list empty.
    list.SetHeader("subject", "");
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST_F(HeaderListTest, SetHeaderWritesNameAsGivenAndHonoursSettings) {
  TIdHeaderList list = ListOf({"SUBJECT: old", " cont"});
  // With folding off, the value is written as one line. Unlike the folding case above, the old "
  // cont" continuation line is left in place.
  list.FoldOnWrite = false;
  list.SetHeader("Subject", std::string(100, 'x'));
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"Subject: " + std::string(100, 'x'), " cont"}));
  // With unfolding off, the value is read from the header's own line only, so " cont" is not
  // joined on.
  list.UnfoldOnRead = false;
  EXPECT_EQ(list.HeaderValue("subject"), std::string(100, 'x'));
}

TEST_F(HeaderListTest, PutFoldedPlacesPiecesInOrder) {
  TIdHeaderList list = ListOf({"A: 1", "B: 2", "C: 3"});
  list.FoldWidth = 10;
  // The line at index 1 is replaced by the folded pieces. The column count restarts after each
  // cut, so " two three", 10 characters, fits within FoldWidth 10.
  list.PutFolded("B: one two three", 1);
  // The column restarts at the cut, so "two three" fits behind the break.
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"A: 1", "B: one", " two three", "C: 3"}));
}

// The arguments are the text, the break string inserted at a cut, the characters a cut may follow,
// and the width. A cut goes after the last break character that fits, and the rest of a blank run
// moves to the next piece. Quoted text and a break already in the text are left as they are. Text
// with no break character, or with only one character after its last blank, is not cut.
TEST_F(HeaderListTest, WrapHeaderText) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::string wrapped;
  } cases[] = {
      {"fits", "a b c", 78, "a b c"},
      {"cut-at-last-blank", "aaa bbb ccc", 9, "aaa bbb \r\n ccc"},
      {"blank-run-after-cut-goes-to-next-piece", "aaa   bbb", 5, "aaa  \r\n  bbb"},
      {"existing-break-kept-as-is", "aa\r\n bb", 78, "aa\r\n bb"},
      {"existing-break-case-insensitive-first-char-only", "aa\r\n b", 2, "aa\r\n b"},
      {"quoted-blanks-not-cut", "\"aa bb cc\" dd", 4, "\"aa bb cc\" \r\n dd"},
      {"no-break-chars", std::string(90, 'z'), 10, std::string(90, 'z')},
      {"single-last-char-gets-no-break", "abcd e", 4, "abcd e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapHeaderText(c.text, "\r\n ", "\t ,", c.width), c.wrapped);
  }
}

TEST_F(HeaderListTest, WrapNeverCutsInsideDoubleByteCharacter) {
  // 0xA4 0x20 would be a lead byte followed by a blank: in Big5 mode the blank
  // is the second half of a character, not a break.
  const std::string text = "aaaa\xA4 bbbb cccc";
  SetMultiByteTextSearch(0x81, 0xFE);
  // In double-byte mode, the blank after "\xA4" is no break character, so the first cut falls
  // after "bbbb " even though that goes past width 6.
  EXPECT_EQ(WrapHeaderText(text, "\r\n ", "\t ,", 6), "aaaa\xA4 bbbb \r\n cccc");
  SetSingleByteTextSearch();
  EXPECT_EQ(WrapHeaderText(text, "\r\n ", "\t ,", 6), "aaaa\xA4 \r\n bbbb \r\n cccc");
}

// Text parts read as a stream of display lines: a text held in a file reads
// back in whole lines and whole characters, whatever the block edges cut,
// the same as the text held in memory; a very long line comes in pieces of
// bounded size; HTML and stateful charsets keep their state across blocks.
#include "app/common/TextPartReader.h"

#include <fstream>
#include <gtest/gtest.h>

#include "headers/IdBudget.h"
#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "support/MessageFixtures.h"

namespace {

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct TReadText {
  std::vector<std::string> Lines;  // the pieces joined
  std::size_t LongestPiece = 0;
  std::size_t BrokenPieces = 0;    // pieces that do not hold whole UTF-8 characters
};

bool WholeCharacters(std::string_view text) {
  if (text.empty()) return true;
  const auto first = static_cast<unsigned char>(text.front());
  if ((first & 0xC0) == 0x80) return false;
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (byte < 0x80) return true;
    if (byte >= 0xC0) return (byte >= 0xF0 ? 4u : byte >= 0xE0 ? 3u : 2u) == back;
  }
  return true;
}

TReadText ReadAll(TTextPartReader& reader) {
  TReadText read;
  TTextLinePiece piece;
  bool goesOn = false;
  while (reader.Next(piece)) {
    read.LongestPiece = std::max(read.LongestPiece, piece.Text.size());
    if (!WholeCharacters(piece.Text)) ++read.BrokenPieces;
    if (goesOn) read.Lines.back() += piece.Text;
    else read.Lines.push_back(piece.Text);
    goesOn = piece.LineGoesOn;
  }
  return read;
}

class TextPartReaderTest : public ::testing::Test {
protected:
  // A message with one text part of the given type, its bytes in a file.
  TIdText& FilePart(const std::string& contentType, const std::string& bytes) {
    const std::string path = temp.Path() + "text" + std::to_string(++files);
    std::ofstream(path, std::ios::binary) << bytes;
    TIdText& part = message.Parts.Add<TIdText>();
    part.SetContentType(contentType);
    part.SavedFilePath = path;
    return part;
  }

  ScopedTempDir temp;
  TIdMessage message;
  int files = 0;
};

TEST_F(TextPartReaderTest, FileTextsReadBackInWholeLinesAndCharacters) {
  const std::string zhong = "\xE4\xB8\xAD";  // U+4E2D in UTF-8
  struct Case {
    const char* name;
    std::string contentType;
    std::string bytes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a 1.2 MB line of one character, UTF-8", "text/plain; charset=utf-8", Repeated(zhong, 400000) + "\r\nend\r\n",
       {Repeated(zhong, 400000), "end"}},
      {"the same line in Big5", "text/plain; charset=big5", Repeated("\xA4\xA4", 600000) + "\r\n",
       {Repeated(zhong, 600000)}},
      {"undeclared Big5, judged by the line", "text/plain", "ascii\r\n" + Repeated("\xA4\xA4", 100000),
       {"ascii", Repeated(zhong, 100000)}},
      {"ISO-2022-JP shifted across blocks", "text/plain; charset=iso-2022-jp",
       "\x1B$B" + Repeated("F|", 20000) + "\x1B(B\r\nx\r\n", {Repeated("\xE6\x97\xA5", 20000), "x"}},
      {"CR LF cut by a block edge, lone CR and LF", "text/plain", Repeated("a", 16383) + "\r\nb\rc\nd",
       {Repeated("a", 16383), "b", "c", "d"}},
      {"empty lines kept, a final line end adds none", "text/plain", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"an empty file", "text/plain", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTextPartReader reader(message, FilePart(c.contentType, c.bytes));
    const TReadText read = ReadAll(reader);
    EXPECT_EQ(c.expected, read.Lines);
    EXPECT_LE(read.LongestPiece, kTextLinePieceBytes);
    EXPECT_EQ(0u, read.BrokenPieces);
  }
}

TEST_F(TextPartReaderTest, HtmlInAFileKeepsItsStateAcrossBlocks) {
  // Each piece of markup is longer than a 16 KiB block, and the reference
  // at the end is cut by a block edge after "&a".
  const std::string padding = "<p>" + Repeated("w ", 8190) + "</p>";
  std::string html = padding + "<style>" + Repeated("p{color:red}", 3000) + "</style>" + padding + "<!--" +
                     Repeated("-", 20000) + "-->" + padding + "<a title=\"" + Repeated(">", 20000) +
                     "\">link</a><p>";
  html.append(16384 - (html.size() + 2) % 16384, ' ');
  html += "&amp;x";
  TTextPartReader reader(message, FilePart("text/html; charset=utf-8", html));
  const TReadText read = ReadAll(reader);
  for (const std::string& line : read.Lines) {
    EXPECT_EQ(std::string::npos, line.find("color")) << "style sheets are not text";
    EXPECT_EQ(std::string::npos, line.find("--")) << "comments are not text";
    EXPECT_EQ(std::string::npos, line.find('>')) << "attribute values are not text";
  }
  ASSERT_FALSE(read.Lines.empty());
  EXPECT_EQ("link", read.Lines[read.Lines.size() - 3]) << "the text after the quoted attribute";
  EXPECT_EQ("&x", read.Lines.back()) << "the reference cut by a block edge";
  EXPECT_EQ(0u, read.BrokenPieces);
}

TEST_F(TextPartReaderTest, ALongLineComesInPiecesAndTheSameAsFromMemory) {
  const std::string line = Repeated("ab\xC3\xA4 ", 100000);  // 500 KB, a character cut at every odd edge
  TIdText& inFile = FilePart("text/plain; charset=utf-8", line + "\nshort\n");
  TIdText& inMemory = message.Parts.Add<TIdText>();
  inMemory.SetContentType("text/plain; charset=utf-8");
  inMemory.TextLines.Add(line);
  inMemory.TextLines.Add("short");
  for (TIdText* part : {&inFile, &inMemory}) {
    TTextPartReader reader(message, *part);
    TTextLinePiece piece;
    std::size_t pieces = 0;
    std::string joined;
    while (reader.Next(piece) && piece.LineGoesOn) {
      ++pieces;
      EXPECT_LE(piece.Text.size(), kTextLinePieceBytes);
      joined += piece.Text;
    }
    joined += piece.Text;
    EXPECT_EQ(line, joined);
    EXPECT_GE(pieces, line.size() / kTextLinePieceBytes);
    ASSERT_TRUE(reader.Next(piece));
    EXPECT_EQ("short", piece.Text);
    EXPECT_FALSE(reader.Next(piece));
  }
}

// A lone CR is a byte of its message line; shown, it breaks the line. A
// short text (held as lines) and a long one (in a file) show alike.
TEST_F(TextPartReaderTest, ALoneCRShowsTheSameFromMemoryAndFromAFile) {
  const std::string fewLines = Repeated("a\rb\r\r\n", 3);
  const std::string manyLines = Repeated("a\rb\r\r\n", kTextMemoryLines);
  const std::string multipart = "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                                "Content-Type: text/plain\r\n\r\n";
  struct Case {
    const char* name;
    std::string message;
    std::size_t repeats;
    bool inFile;
  } cases[] = {
      {"body as lines", "Subject: s\r\n\r\n" + fewLines, 3, false},
      {"body in a file", "Subject: s\r\n\r\n" + manyLines, kTextMemoryLines, true},
      {"text part as lines", multipart + fewLines + "--b--\r\n", 3, false},
      {"text part in a file", multipart + manyLines + "--b--\r\n", kTextMemoryLines, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage received;
    ReceiveMessage(c.message, received);
    const bool inFile = received.Parts.Count() > 0 ? !received.Parts.ItemAs<TIdText>(0)->SavedFilePath.empty()
                                                   : received.Body.Count() == 0;
    EXPECT_EQ(c.inFile, inFile);
    TTextPartReader reader(received);
    const TReadText read = ReadAll(reader);
    ASSERT_EQ(3 * c.repeats, read.Lines.size());
    for (std::size_t i = 0; i < read.Lines.size(); i += 3) {
      ASSERT_EQ("a", read.Lines[i]) << i;
      ASSERT_EQ("b", read.Lines[i + 1]) << i;
      ASSERT_EQ("", read.Lines[i + 2]) << i;
    }
  }
}

// Lines of a wide charset are cut at LF bytes inside its characters and put
// back together to be shown; a CR byte of a character (U+4E0D is 0D 4E in
// UTF-16LE) is no line end to cut at.
TEST_F(TextPartReaderTest, AWideTextHeldAsLinesKeepsItsCRBytes) {
  const std::string utf16 = std::string("\x0D\x4E\x0D\x00\x0A\x00\x0A\x4E", 8);  // 不 CR LF 上
  TIdMessage received;
  ReceiveMessage("Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                 "Content-Type: text/plain; charset=utf-16le\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                     Base64Of(utf16) + "\r\n--b--\r\n",
                 received);
  ASSERT_EQ(1, received.Parts.Count());
  TTextPartReader reader(received);
  EXPECT_EQ((std::vector<std::string>{"\xE4\xB8\x8D", "\xE4\xB8\x8A"}), ReadAll(reader).Lines);
}

TEST_F(TextPartReaderTest, AMissingFileRaisesTheReadError) {
  TIdText& part = FilePart("text/plain", "x");
  part.SavedFilePath += "-gone";
  TTextPartReader reader(message, part);
  TTextLinePiece piece;
  EXPECT_THROW(reader.Next(piece), EIdException);
}

}  // namespace

// Where a message line ends: the same bytes give the same lines on the
// connection (ReadLinePiece), from a stream (ReadStreamPiece) and from a
// text file reception wrote (ReadTextFileLines).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coders/IdMessageCoder.h"
#include "headers/IdClasses.h"
#include "headers/IdLineEnd.h"
#include "message/IdTextSpill.h"
#include "support/MemoryHandler.h"

namespace {

using Lines = std::vector<std::string>;

// The file reader's block is the piece size of all three, so a line at the
// piece limit is one at the block limit too.
constexpr std::size_t kPiece = kTextFileBlock;

// One piece of a line as a reader returns it; Ended tells whether a line end followed these bytes.
struct Piece {
  std::string Bytes;
  bool Ended;
  bool operator==(const Piece&) const = default;
};
using Pieces = std::vector<Piece>;

// Joins pieces into lines at each Ended piece. Unended pieces at the end are dropped:
// {"ab",false}, {"c",true}, {"d",false} gives {"abc"}.
Lines Joined(const Pieces& pieces) {
  Lines lines;
  std::string line;
  for (const Piece& piece : pieces) {
    line += piece.Bytes;
    if (!piece.Ended) continue;
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

// The pieces of every line of bytes (which end with a line end) received
// in pieces of recvSizes.
Pieces FromConnection(const std::string& bytes, std::vector<int> recvSizes) {
  // A sentinel line after the case's bytes keeps the reader from hitting the end of the
  // connection.
  static const std::string kLast = "last line of the case";
  TIdTCPClient client;
  OpenOverMemory(client, bytes + kLast + "\r\n", std::move(recvSizes));
  Pieces pieces;
  std::string piece;
  for (;;) {
    // Reads the next piece, limited by kPiece; the result tells whether a line end followed it.
    const bool ended = client.ReadLinePiece(piece, kPiece);
    // The sentinel counts only as a whole line: ended, and after an ended piece, so it is not
    // mistaken for the tail of a longer line.
    if (ended && piece == kLast && (pieces.empty() || pieces.back().Ended)) return pieces;
    pieces.push_back({piece, ended});
  }
}

Pieces FromStream(const std::string& bytes) {
  TStringStream stream(bytes);
  Pieces pieces;
  std::string piece;
  // Reads until the whole stream is used; the last piece may be unended.
  while (stream.Position() < stream.Size()) {
    const bool ended = ReadStreamPiece(stream, piece, kPiece);
    pieces.push_back({piece, ended});
  }
  return pieces;
}

// Writes the bytes through a text spill into a file, then reads them back. Each line comes back
// ended by '\n', so splitting at '\n' never reaches npos. For example, "a\r\nb" gives "a\nb\n",
// which splits into {"a", "b"}.
Lines FromTextFile(const std::string& bytes) {
  TIdTextSpill spill;
  spill.MoveToFile();
  spill.WriteText(bytes);
  const std::string path = spill.CloseFile();
  std::string text;
  ReadTextFileLines(path, [&](std::string_view run) { text += run; });
  Lines lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  return lines;
}

// Content is the offset where the line's content ends, and Length is the size of the end found, 0
// if none. A final CR is held back (Content 3 for "abc\r"), as it may yet start a CR LF. Searching
// from the LF at offset 3 still counts the CR before it, and an offset past the end gives the
// string's size.
TEST(LineEnd, FindLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t from;
    TIdLineEnd end;
  } cases[] = {
      {"CR LF", "ab\r\ncd", 0, {2, 2}},
      {"lone LF", "ab\ncd", 0, {2, 1}},
      {"lone CR is content", "a\rb\n", 0, {3, 1}},
      {"CR CR LF: one CR belongs to the end", "a\r\r\n", 0, {2, 2}},
      {"empty line", "\r\n", 0, {0, 2}},
      {"no LF", "abc", 0, {3, 0}},
      {"final CR may start a CR LF", "abc\r", 0, {3, 0}},
      {"final CR CR", "ab\r\r", 0, {3, 0}},
      {"nothing", "", 0, {0, 0}},
      {"search from an offset, CR before it", "ab\r\n", 3, {2, 2}},
      {"from past the end", "ab", 5, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TIdLineEnd end = FindLineEnd(c.bytes, c.from);
    EXPECT_EQ(c.end.Content, end.Content);
    EXPECT_EQ(c.end.Length, end.Length);
  }
}

TEST(LineEnd, SameLinesOnTheConnectionFromAStreamAndFromAFile) {
  // One byte short of a stream chunk, so a CR LF after it is split across two chunks.
  const std::string x2047(kStreamLineChunk - 1, 'x');
  const std::string block(kPiece, 'b');
  // One byte short of a file block, so the CR falls on the block's last byte.
  const std::string underBlock(kPiece - 1, 'u');
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone LF", "a\nb\n", {"a", "b"}},
      {"lone CR mid-line is content", "a\rb\r\nc\rd\n", {"a\rb", "c\rd"}},
      {"CR CR LF", "a\r\r\n", {"a\r"}},
      {"LF CR: the CR starts the next line", "a\n\rb\r\n", {"a", "\rb"}},
      {"empty lines", "\r\n\n\r\n", {"", "", ""}},
      {"a lone CR as a whole line", "\r\r\n", {"\r"}},
      {"CR LF across a stream chunk", x2047 + "\r\ny\r\n", {x2047, "y"}},
      {"lone CR at a stream chunk edge", x2047 + "\ry\r\n", {x2047 + "\ry"}},
      {"CR LF across a file block", underBlock + "\r\nz\r\n", {underBlock, "z"}},
      {"lone CR at a file block edge", underBlock + "\rz\n", {underBlock + "\rz"}},
      {"a line of exactly the piece limit", block + "\r\n" + block + "\n", {block, block}},
      {"one byte past the piece limit", block + "b\r\n", {block + "b"}},
      {"lone CR right after a full piece", block + "\ry\r\n", {block + "\ry"}},
      {"CR LF right after a full piece", block + "\r\n\r\n", {block, ""}},
      {"a line of several pieces", block + block + "tail\r\n", {block + block + "tail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pieces stream = FromStream(c.bytes);
    EXPECT_EQ(c.lines, Joined(stream));
    EXPECT_EQ(c.lines, FromTextFile(c.bytes));
    // How the bytes arrive changes nothing, not even where a piece ends:
    // whole, in stream-sized chunks, and cut right after every CR.
    std::vector<int> afterEachCR;
    // Builds receive sizes that end each read right after a CR. For "a\r\nb\r\n" the CRs are at 1
    // and 4, giving reads of 2 and 3, then one large read for the rest.
    for (std::size_t at = 0, cr; (cr = c.bytes.find('\r', at)) != std::string::npos; at = cr + 1)
      afterEachCR.push_back(static_cast<int>(cr + 1 - at));
    afterEachCR.push_back(1 << 20);
    // For each way of delivering the bytes, the connection's pieces must equal the stream's,
    // including where each piece ends.
    for (const std::vector<int>& recvSizes : {std::vector<int>{1 << 20}, std::vector<int>{kStreamLineChunk}, afterEachCR}) {
      SCOPED_TRACE(recvSizes.front());
      EXPECT_TRUE(stream == FromConnection(c.bytes, recvSizes)) << "pieces differ";
    }
  }
}

// At the end of a stream or file with no line end, a trailing CR is kept as content, and an
// unended last line still counts as a line.
TEST(LineEnd, AnUnendedLastLineOfAStreamOrFileKeepsItsFinalCR) {
  // (The connection raises there instead: the server closed mid-line.)
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {{"ab\r", {"ab\r"}}, {"a\r\nb\r", {"a", "b\r"}}, {"a\nb", {"a", "b"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.lines, Joined(FromStream(c.bytes)));
    EXPECT_EQ(c.lines, FromTextFile(c.bytes));
  }
}

}  // namespace

// Texts too large to be held as lines: a text part (or a plain body) that
// passes the in-memory bounds lives in a temporary file, with its exact
// bytes; smaller ones keep their lines. And the line reader of such files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/IdMessage.h"
#include "message/IdTextSpill.h"
#include "support/MessageFixtures.h"

namespace {

// count lines of the same size, each ended by CR LF.
std::string Lines(std::size_t count, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += std::string(size, static_cast<char>('a' + i % 26)) + "\r\n";
  return text;
}

std::string Multipart(const std::string& text) {
  return "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\npreamble\r\n--b\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n\r\n" + text + "--b--\r\n";
}

struct Case {
  const char* name;
  std::string message;
  std::string text;  // the decoded text expected, lines ended by CR LF
  bool inFile;
};

TEST(LargeText, TextsPastTheBoundsLiveInAFileWithTheirExactBytes) {
  ScopedTempDir temp;
  const std::string small = Lines(3, 10);
  const std::string big = Lines(2, kTextMemoryBytes / 2 + 1);
  const std::string manyShort = Lines(kTextMemoryLines / 2 + 1, 1);
  const std::string exact = Lines(1, kTextMemoryBytes - 2);  // at the bound: still lines
  const Case cases[] = {
      {"small text part", Multipart(small), small, false},
      {"text part at the byte bound", Multipart(exact), exact, false},
      {"text part past the byte bound", Multipart(big), big, true},
      {"text part of many short lines", Multipart(manyShort), manyShort, true},
      {"plain body past the byte bound", "Subject: s\r\n\r\n" + big, big, true},
      {"plain body of many short lines", "Subject: s\r\n\r\n" + manyShort, manyShort, true},
      {"plain body of one line longer than the bound", "Subject: s\r\n\r\n" + Lines(1, 3 << 20), Lines(1, 3 << 20),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    ReceiveMessage(c.message, message);
    const TIdText* text = nullptr;
    for (int i = 0; i < message.Parts.Count(); ++i)
      if (message.Parts.ItemAs<TIdText>(i)) text = message.Parts.ItemAs<TIdText>(i);
    ASSERT_NE(nullptr, text);
    if (!c.inFile) {
      EXPECT_TRUE(text->SavedFilePath.empty());
      std::string lines;
      for (const std::string& line : text->TextLines) lines += line + "\r\n";
      EXPECT_TRUE(c.text == lines);
      continue;
    }
    EXPECT_EQ(0, text->TextLines.Count());
    EXPECT_EQ(0u, text->SavedFilePath.rfind(temp.Path() + "Mai", 0)) << text->SavedFilePath;
    const std::string bytes = ReadFileBytes(text->SavedFilePath);
    EXPECT_EQ(c.text.size(), bytes.size());
    EXPECT_TRUE(c.text == bytes);
    // A body moved to a file leaves none of its lines behind.
    for (const std::string& line : message.Body) EXPECT_EQ("preamble", line);
  }
}

TEST(LargeText, TextFileLinesComeBackInBoundedRuns) {
  ScopedTempDir temp;
  const std::string longLine(kTextFileBlock * 2 + 5, 'x');
  // A CR LF split across two blocks is one line end.
  const std::string splitEnd = std::string(kTextFileBlock - 1, 'y') + "\r\nz";
  struct FileCase {
    const char* name;
    std::string bytes;
    std::string lines;  // as visited, joined
  };
  const FileCase cases[] = {
      {"no final line end", "a\r\nb", "a\nb\n"},
      {"empty lines, a final lone CR", "\r\n\n\r", "\n\n\r\n"},
      {"empty file", "", ""},
      {"line longer than two blocks", longLine + "\r\nend\r\n", longLine + "\nend\n"},
      {"CR LF across a block edge", splitEnd, std::string(kTextFileBlock - 1, 'y') + "\nz\n"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TIdTextSpill spill;
    spill.MoveToFile();
    spill.WriteText(c.bytes);
    const std::string path = spill.CloseFile();
    std::string lines;
    std::size_t largestRun = 0;
    ReadTextFileLines(path, [&](std::string_view run) {
      lines += run;
      largestRun = std::max(largestRun, run.size());
    });
    EXPECT_TRUE(c.lines == lines);
    EXPECT_LE(largestRun, 2 * kTextFileBlock) << "memory stays at a block or two";
  }
}

}  // namespace

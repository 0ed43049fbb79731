// A message file served as a POP3 server sends a message: dot-stuffed, with
// the "." line at the end, read in pieces of any size.
#include "store/IdMessageFileHandler.h"

#include <gtest/gtest.h>

#include "cli/CliTestFiles.h"
#include "headers/IdException.h"

namespace {

// Everything the handler serves, received size bytes at a time.
std::string ServeAll(const std::string& path, int size) {
  TIdMessageFileHandler handler(path);
  handler.Open();
  std::string served;
  std::string buffer(static_cast<std::size_t>(size), '\0');
  for (int got; (got = handler.Recv(buffer.data(), size)) > 0;) served.append(buffer, 0, static_cast<std::size_t>(got));
  return served;
}

TEST(MessageFileHandler, StuffsDotsAndEndsWithTheDotLine) {
  struct Case {
    const char* name;
    std::string file;
    std::string served;
  };
  const Case cases[] = {
      {"CR LF lines", "A: 1\r\n\r\nbody\r\n", "A: 1\r\n\r\nbody\r\n.\r\n"},
      {"LF lines", "A: 1\n\nbody\n", "A: 1\n\nbody\n.\r\n"},
      {"no final line end", "A: 1\r\n\r\nlast", "A: 1\r\n\r\nlast\r\n.\r\n"},
      {"a lone dot line does not end early", "A: 1\n\n.\nafter\n", "A: 1\n\n..\nafter\n.\r\n"},
      {"dots at line starts only", ".a.b\r\n..c\r\nd.\r\n", "..a.b\r\n...c\r\nd.\r\n.\r\n"},
      {"empty file", "", ".\r\n"},
  };
  TTempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteTempFile(temp.Path(), c.file);
    for (int size : {1, 2, 3, 7, 4096}) {
      SCOPED_TRACE(size);
      EXPECT_EQ(c.served, ServeAll(path, size));
    }
  }
}

TEST(MessageFileHandler, LinesLongerThanOneReadBlockAreStuffedAcrossBlocks) {
  // A dot line begins exactly where the handler's file block ends.
  std::string file(TIdMessageFileHandler::kReadBlockSize - 1, 'x');
  file += "\n.\n";
  std::string served(TIdMessageFileHandler::kReadBlockSize - 1, 'x');
  served += "\n..\n.\r\n";
  TTempDir temp;
  EXPECT_EQ(served, ServeAll(WriteTempFile(temp.Path(), file), 1000));
}

TEST(MessageFileHandler, MissingFileRaises) {
  EXPECT_THROW(TIdMessageFileHandler("/nonexistent/file.eml"), EIdException);
}

}  // namespace

// The server's unique ids of a session kept in the index's temporary table:
// the same ids as the in-memory reader keeps, an answer cut short leaves
// none, and filling them locks no other user of the store out.
#include "store/IdListedIds.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "cli/CliTestFiles.h"
#include "store/IdStoreIndex.h"

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

void Fill(TIdListedIds& listed, const Lines& lines) {
  listed.Replace([&lines](const TIdUniqueIdLine& add) {
    for (const auto& [number, id] : lines) add(number, id);
  });
}

TEST(ListedIds, KeepOnlyTheIdsThatNameOneMessageAsTheReaderInMemoryDoes) {
  struct Case {
    const char* name;
    Lines lines;
    TIdUniqueIds kept;
  };
  const Case cases[] = {
      {"every id its own", {{1, "a"}, {2, "b"}, {3, "c"}}, {{1, "a"}, {2, "b"}, {3, "c"}}},
      {"an id given to two messages names neither", {{1, "a"}, {2, "dup"}, {3, "dup"}}, {{1, "a"}}},
      {"a number given twice has no id", {{1, "a"}, {2, "b"}, {2, "c"}}, {{1, "a"}}},
      {"a number given three times", {{2, "b"}, {2, "b"}, {2, "b"}, {3, "d"}}, {{3, "d"}}},
      {"a repeated number's id is no one else's", {{1, "x"}, {1, "y"}, {2, "x"}}, {{2, "x"}}},
      {"lines out of order", {{3, "c"}, {1, "a"}}, {{1, "a"}, {3, "c"}}},
      {"no lines", {}, {}},
  };
  TTempDir dir;
  TIdStoreIndex index(dir.Path() + "/index.sqlite");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdUniqueIdCollector collector;
    for (const auto& [number, id] : c.lines) collector.Add(number, id);
    EXPECT_EQ(c.kept, collector.Take());

    Fill(index.Listed(), c.lines);
    for (const auto& [number, id] : c.lines) {
      const auto kept = c.kept.find(number);
      EXPECT_EQ(kept == c.kept.end() ? "" : kept->second, index.Listed().IdOf(number)) << number;
      int namedNumber = 0;
      for (const auto& [keptNumber, keptId] : c.kept)
        if (keptId == id) namedNumber = keptNumber;
      EXPECT_EQ(namedNumber, index.Listed().NumberOf(id)) << id;
    }
  }
  EXPECT_EQ("", index.Listed().IdOf(0));
  EXPECT_EQ(0, index.Listed().NumberOf("a"));
}

// Ids are read in batches by number: lookups across batch edges, backwards
// and after a new answer give the new answer's ids.
TEST(ListedIds, LookupsAcrossBatchesFollowTheLatestAnswer) {
  TTempDir dir;
  TIdStoreIndex index(dir.Path() + "/index.sqlite");
  Lines lines;
  for (int number = 1; number <= 1500; ++number) lines.emplace_back(number, "id-" + std::to_string(number));
  Fill(index.Listed(), lines);
  for (const int number : {1, 512, 513, 1500, 2, 1024, 1025})
    EXPECT_EQ("id-" + std::to_string(number), index.Listed().IdOf(number)) << number;
  EXPECT_EQ("", index.Listed().IdOf(1501));
  EXPECT_EQ(1200, index.Listed().NumberOf("id-1200"));

  Fill(index.Listed(), {{1, "new"}});
  EXPECT_EQ("new", index.Listed().IdOf(1));
  EXPECT_EQ("", index.Listed().IdOf(2));
  EXPECT_EQ(0, index.Listed().NumberOf("id-1200"));
}

TEST(ListedIds, AnAnswerCutShortLeavesNoIds) {
  TTempDir dir;
  TIdStoreIndex index(dir.Path() + "/index.sqlite");
  Fill(index.Listed(), {{1, "a"}, {2, "b"}});
  EXPECT_THROW(index.Listed().Replace([](const TIdUniqueIdLine& add) {
    add(1, "c");
    throw std::runtime_error("connection closed");
  }),
               std::runtime_error);
  EXPECT_EQ("", index.Listed().IdOf(1));
  EXPECT_EQ("", index.Listed().IdOf(2));
  EXPECT_EQ(0, index.Listed().NumberOf("c"));
}

// While the answer is read (as slowly as the server sends it), another
// user of the store records a listing in the same index: were the index
// locked, the write would wait out the busy timeout and fail.
TEST(ListedIds, ReadingAnAnswerLocksNoOtherUserOfTheIndexOut) {
  TTempDir dir;
  const std::string path = dir.Path() + "/index.sqlite";
  TIdStoreIndex index(path);
  TIdStoreIndex other(path);
  index.Listed().Replace([&](const TIdUniqueIdLine& add) {
    add(1, "a");
    other.PutHeader("b", 10, 1, "Subject: b\r\n", "Subject: b\r\n");
    add(2, "b");
  });
  EXPECT_EQ("b", index.Listed().IdOf(2));
  EXPECT_TRUE(other.Find("b"));
}

}  // namespace

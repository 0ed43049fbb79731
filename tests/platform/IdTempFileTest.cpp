// Temporary files belong to the process that made them until removed or kept.
#include "platform/IdTempFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/MessageFixtures.h"

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

bool Registered(const std::string& path) {
  const std::vector<std::string> files = TempFiles();
  return std::find(files.begin(), files.end(), path) != files.end();
}

class TempFileRegistry : public ::testing::Test {
protected:
  void SetUp() override { RemoveTempFiles(); }
  void TearDown() override {
    RemoveTempFiles();
    EXPECT_EQ(0, dir.FileCount()) << "the test's own temporary folder is left empty";
  }
  ScopedTempDir dir;
};

TEST_F(TempFileRegistry, NewFilesAreRegisteredInOrderUntilRemovedOrKept) {
  const std::string a = NewTempFileName();
  const std::string b = NewTempFileName();
  const std::string c = NewTempFileName();
  EXPECT_EQ((std::vector<std::string>{a, b, c}), TempFiles());

  RemoveTempFile(b);
  EXPECT_FALSE(Exists(b));
  EXPECT_EQ((std::vector<std::string>{a, c}), TempFiles());

  KeepTempFile(c);
  EXPECT_TRUE(Exists(c)) << "a kept file stays";
  EXPECT_FALSE(Registered(c));
  RemoveTempFiles();
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(c));
  std::filesystem::remove(c);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(TempFileRegistry, RemovingSinceAMarkTakesOnlyTheLaterFiles) {
  const std::string before = NewTempFileName();
  const TIdTempFileMark mark = TempFilesMark();
  const std::string during1 = NewTempFileName();
  const std::string adopted = dir.Path() + "partial-copy";
  std::ofstream(adopted) << "half";
  AdoptTempFile(adopted);
  const std::string during2 = NewTempFileName();
  std::filesystem::remove(during2);  // already gone: no failure
  RemoveTempFilesSince(mark);
  EXPECT_TRUE(Exists(before));
  EXPECT_FALSE(Exists(during1));
  EXPECT_FALSE(Exists(adopted));
  EXPECT_EQ((std::vector<std::string>{before}), TempFiles());
}

TEST_F(TempFileRegistry, UnknownPathsAreHandledQuietly) {
  const std::string stranger = dir.Path() + "not-ours";
  std::ofstream(stranger) << "x";
  KeepTempFile(stranger);
  EXPECT_TRUE(Exists(stranger)) << "keeping a file never registered changes nothing";
  RemoveTempFile(stranger);
  EXPECT_FALSE(Exists(stranger)) << "removing is asked for by path";
  RemoveTempFile(dir.Path() + "never-was");
}

// A child process makes files and is ended by SIGTERM; its handler removes
// them with the signal-safe call alone.
TEST_F(TempFileRegistry, ASignalHandlerRemovesEveryRegisteredFile) {
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    for (int i = 0; i < 50; ++i) NewTempFileName();
    KeepTempFile(NewTempFileName());  // outlives the process: removed below by the parent
    struct sigaction action {};
    action.sa_handler = [](int) {
      RemoveTempFilesFromSignalHandler();
      _exit(3);
    };
    sigaction(SIGTERM, &action, nullptr);
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(3, WEXITSTATUS(status));
  EXPECT_EQ(1, dir.FileCount()) << "only the kept file is left";
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(entry.path());
}

}  // namespace

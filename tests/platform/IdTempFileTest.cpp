// Temporary files belong to the process that made them until removed or kept.
#include "platform/IdTempFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "headers/IdException.h"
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

// The signal comes to one thread while another makes and removes files: the
// handler must neither walk a freed node nor miss a file that is being made.
// Each round ends a child at a random moment of the other thread's work.
TEST_F(TempFileRegistry, ASignalOnAnotherThreadLeavesNoFileBehind) {
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      struct sigaction action {};
      action.sa_handler = [](int) {
        RemoveTempFilesFromSignalHandler();
        _exit(3);
      };
      sigaction(SIGTERM, &action, nullptr);
      std::atomic<int> made{0};
      std::thread worker([&made] {
        const std::string copy = TempFolder() + "copy";
        try {
          for (;;) {
            const std::string path = NewTempFileName();
            const int fd = CreateTempFile(copy, O_WRONLY, 0600);
            if (fd >= 0) close(fd);
            RemoveTempFile(path);
            RemoveTempFile(copy);
            made.fetch_add(1);
          }
        } catch (const EFCreateError&) {
          // Once the handler has begun no file is made: the process is ending.
          for (;;) pause();
        }
      });
      while (made.load() < 50 + round * 10) sched_yield();
      raise(SIGTERM);  // to this thread, not the worker
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
    EXPECT_EQ(3, WEXITSTATUS(status));
    ASSERT_EQ(0, dir.FileCount()) << "round " << round;
  }
}

TEST_F(TempFileRegistry, CreateTempFileNeverTakesAnExistingName) {
  const std::string path = dir.Path() + "made";
  const int fd = CreateTempFile(path, O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(Registered(path));
  errno = 0;
  EXPECT_EQ(-1, CreateTempFile(path, O_WRONLY, 0600));
  EXPECT_EQ(EEXIST, errno);
  const std::string link = dir.Path() + "link";
  std::filesystem::create_symlink(dir.Path() + "elsewhere", link);
  EXPECT_EQ(-1, CreateTempFile(link, O_WRONLY, 0600)) << "a link is never followed";
  EXPECT_FALSE(Exists(dir.Path() + "elsewhere"));
  EXPECT_FALSE(Registered(link));
  std::filesystem::remove(link);
  RemoveTempFile(path);
}

}  // namespace

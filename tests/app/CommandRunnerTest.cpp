/*
 * Checks TCommandRunner. It runs a command given as a function and turns any exception the command
 * throws into one error box captioned with the runner's title. It also keeps registered controls
 * disabled while the command runs. The boxes are recorded by TRecordingDialogs, and the tests read
 * that record.
 */
#include "app/CommandRunner.h"

#include <QPushButton>
#include <QWidget>
#include <stdexcept>

#include <gtest/gtest.h>

#include "RecordingDialogs.h"
#include "headers/IdException.h"

namespace {

class CommandRunnerTest : public testing::Test {
protected:
  // Registering the button makes the runner disable it during a command and enable it again
  // afterwards, the failing ones included.
  CommandRunnerTest() { runner.AddCommandControl(&button); }
  TRecordingDialogs dialogs;
  QWidget window;
  QPushButton button{&window};
  TCommandRunner runner{&window, dialogs, QStringLiteral("Mailreader")};
};

TEST_F(CommandRunnerTest, FailureEndsTheCommandInOneErrorBox) {
  // A library message gets a full stop added. A server's reply text is shown as it came, CR LF
  // included.
  const struct {
    const char* name;
    std::function<void()> command;
    const char* shown;
  } cases[] = {
      {"library exception", [] { throw EIdNotConnected("Not Connected"); }, "error: Not Connected."},
      {"server text", [] { throw EIdProtocolReplyError(2, " no such message\r\n"); }, "error:  no such message\r\n"},
      {"other exception", [] { throw std::runtime_error("out of luck"); }, "error: out of luck."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.boxes.clear();
    runner.Run(c.command);
    EXPECT_EQ(dialogs.OnlyBox(), c.shown);
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Mailreader"));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(runner.Busy());
  }
}

TEST_F(CommandRunnerTest, OneCommandAtATime) {
  int inner = 0;
  bool enabledInside = true;
  runner.Run([&] {
    enabledInside = button.isEnabled();
    // A Run called while another command runs is dropped, not queued: inner is still 0 after the
    // outer command ends.
    runner.Run([&] { ++inner; });
  });
  EXPECT_FALSE(enabledInside);
  EXPECT_EQ(inner, 0);
  EXPECT_TRUE(button.isEnabled());
  runner.Run([&] { ++inner; });
  EXPECT_EQ(inner, 1);
}

TEST_F(CommandRunnerTest, AbandonedCommandFailsQuietly) {
  runner.Run([&] {
    // AbandonCurrent silences only the failure of the command now running, as the second Run below
    // shows.
    runner.AbandonCurrent();
    throw EIdConnClosedGracefully("Connection Closed Gracefully.");
  });
  EXPECT_TRUE(dialogs.boxes.empty());
  runner.Run([] { throw EIdNotConnected("Not Connected"); });  // the next one shows again
  EXPECT_EQ(dialogs.OnlyBox(), "error: Not Connected.");
}

}  // namespace

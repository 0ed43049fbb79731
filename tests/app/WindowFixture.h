#pragma once
// A window under test: TForm1 with recorded dialogs, a scripted POP3 server
// on 127.0.0.1 and helpers that build the server's side of a session.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingDialogs.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"
#include "app/Unit1.h"

// Server-side script pieces.
namespace script {
// Greeting and USER alice / PASS secret accepted (LoginScript).
Pop3Script Login();
// STAT answered with count messages.
Pop3Script Stat(int count);
// TOP number 0 answered with the header lines (CR LF added) and the end.
Pop3Script Top(int number, const std::vector<std::string>& header);
// LIST answered with one line per message: its number and the given size text.
Pop3Script ListAll(const std::vector<std::string>& sizes);
// RETR number answered with the whole message (lines joined with CR LF).
Pop3Script Retr(int number, const std::vector<std::string>& message);
using ::Join;
}  // namespace script

// Messages for the window tests.
struct Attachment {
  std::string name;
  std::string content;
};
// A message with a short text part ("text of <subject>") and the given
// attachments (Base64); filler lines make it long enough to arrive in many
// pieces.
std::vector<std::string> MessageWith(const std::string& subject, const std::vector<Attachment>& attachments,
                                     int base64LineCount = 0);
// The lines, each followed by CR LF.
std::string Joined(const std::vector<std::string>& lines);
// The RETR answer cut into pieces of about pieceSize bytes.
std::vector<std::string> RetrAnswerInPieces(const std::vector<std::string>& message, std::size_t pieceSize);

// Sends a key press and release to target, as typing does.
void Press(QWidget* target, Qt::Key key);

// Runs check every few milliseconds while the test's command runs.
class Watcher {
public:
  explicit Watcher(std::function<void()> check);

private:
  std::function<void()> check_;
  QTimer timer_;
};

// Points TMPDIR (where attachments are decoded to) at a folder for one test.
class TempFolderForTest {
public:
  explicit TempFolderForTest(const QString& folder);
  ~TempFolderForTest();

private:
  QByteArray old_;
};

// The box of a mailbox command before any connect: Chinese first, then the
// library's exact text.
inline const std::string kNotConnectedBox =
    "error: 尚未連線：請先按「連線」連到郵件伺服器，再執行這個指令。\n\nNot Connected.";

class WindowTest : public testing::Test {
protected:
  WindowTest();
  ~WindowTest() override;

  // Points the connect command at the server (environment overrides).
  void UseServer(const ScriptedPop3Server& server, const char* password = "secret");
  // Clicks Button1 and expects the connection to stand.
  void Connect(ScriptedPop3Server& server);
  // Drops the window's connection (so the server sees its close) and returns
  // the server's problems.
  std::string Finish(ScriptedPop3Server& server);
  // Selects the ListView1 item at index, or none with -1.
  void SelectMessage(int index);
  std::vector<std::string> ListView1Row(int index) const;

  TRecordingDialogs dialogs;
  std::unique_ptr<TForm1> form;
};

/*
 * Builds the test side of a window session. The script functions turn POP3 commands and replies
 * into Pop3Script steps for ScriptedPop3Server, and the message builders produce MIME lines for
 * those replies. WindowTest owns a TForm1 that reports to recording dialogs, and UseServer points
 * its connect command at a server through MAILREADER_* environment variables, which the destructor
 * unsets so no test's server reaches the next. A typical test calls Connect, clicks buttons, then
 * Finish, which drops the window's socket before asking the server for what went wrong. Watcher
 * runs checks while a command waits, and TempFolderForTest redirects TMPDIR for one test.
 */
#include "WindowFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <utility>
#include <cstdlib>

using namespace pop3script;

namespace script {

// The password "secret" matches UseServer's default.
Pop3Script Login() { return LoginScript("secret"); }

Pop3Script Stat(int count) {
  // The total size in the STAT reply is fixed at 4096 whatever the count.
  return {Expect("STAT"), Say("+OK " + std::to_string(count) + " 4096\r\n")};
}

Pop3Script Top(int number, const std::vector<std::string>& header) {
  std::string reply = "+OK\r\n";
  for (const std::string& line : header) reply += line + "\r\n";
  // The empty line ends the header and the lone dot ends the multi-line reply.
  reply += "\r\n.\r\n";
  return {Expect("TOP " + std::to_string(number) + " 0"), Say(reply)};
}

Pop3Script ListAll(const std::vector<std::string>& sizes) {
  std::string reply = "+OK\r\n";
  // Message numbers start at 1: sizes {"100", "200"} give the lines "1 100" and "2 200".
  for (std::size_t i = 0; i < sizes.size(); ++i) reply += std::to_string(i + 1) + " " + sizes[i] + "\r\n";
  return {Expect("LIST"), Say(reply + ".\r\n")};
}

Pop3Script Retr(int number, const std::vector<std::string>& message) {
  std::string reply = "+OK\r\n";
  for (const std::string& line : message) reply += line + "\r\n";
  reply += ".\r\n";
  return {Expect("RETR " + std::to_string(number)), Say(reply)};
}

}  // namespace script

std::vector<std::string> MessageWith(const std::string& subject, const std::vector<Attachment>& attachments,
                                     int base64LineCount) {
  std::vector<std::string> lines = {"From: alice@example.org", "Subject: " + subject,
                                    "Date: Tue, 15 Dec 2026 10:20:30 +0000", "MIME-Version: 1.0",
                                    "Content-Type: multipart/mixed; boundary=\"XYZ\"", "", "--XYZ",
                                    "Content-Type: text/plain", "", "text of " + subject};
  for (const Attachment& a : attachments) {
    lines.insert(lines.end(), {"--XYZ", "Content-Type: application/octet-stream; name=\"" + a.name + "\"",
                               "Content-Disposition: attachment; filename=\"" + a.name + "\"",
                               "Content-Transfer-Encoding: base64", ""});
    // Each attachment's content goes in as one Base64 line, however long.
    lines.push_back(QByteArray::fromStdString(a.content).toBase64().toStdString());
  }
  // Filler lines make a message long enough to arrive in many pieces.
  for (int i = 0; i < base64LineCount; ++i) lines.push_back(std::string(76, 'A'));
  lines.push_back("--XYZ--");
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The RETR answer cut into pieces of about pieceSize bytes.
std::vector<std::string> RetrAnswerInPieces(const std::vector<std::string>& message, std::size_t pieceSize) {
  const std::string answer = "+OK\r\n" + Joined(message) + ".\r\n";
  std::vector<std::string> pieces;
  // The last piece takes what is left: a 2500-byte answer with pieceSize 1024 gives pieces of
  // 1024, 1024 and 452 bytes.
  for (std::size_t at = 0; at < answer.size(); at += pieceSize) pieces.push_back(answer.substr(at, pieceSize));
  return pieces;
}

void Press(QWidget* target, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  // sendEvent delivers each event synchronously, so the key has been handled when Press returns.
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

Watcher::Watcher(std::function<void()> check) : check_(std::move(check)) {
  // The timer belongs to the Watcher, so the check runs every 5 ms only while the event loop turns
  // during the Watcher's lifetime.
  QObject::connect(&timer_, &QTimer::timeout, [this] { check_(); });
  timer_.start(5);
}

// qgetenv gives a null array when TMPDIR was unset, which lets the destructor tell unset from
// empty.
TempFolderForTest::TempFolderForTest(const QString& folder) : old_(qgetenv("TMPDIR")) {
  setenv("TMPDIR", folder.toLocal8Bit().constData(), 1);
}

TempFolderForTest::~TempFolderForTest() {
  if (old_.isNull())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", old_.constData(), 1);
}

// "Mailreader" is the caption the tests later find on the recorded boxes.
WindowTest::WindowTest() : form(std::make_unique<TForm1>(dialogs, QStringLiteral("Mailreader"))) {}

WindowTest::~WindowTest() {
  // All six variables are removed, so the next test starts with no server from this one.
  for (const char* name : {"MAILREADER_HOST", "MAILREADER_PORT", "MAILREADER_USER", "MAILREADER_PASSWORD",
                           "MAILREADER_TLS", "MAILREADER_CA_FILE"})
    unsetenv(name);
}

void WindowTest::UseServer(const ScriptedPop3Server& server, const char* password) {
  setenv("MAILREADER_HOST", "127.0.0.1", 1);
  setenv("MAILREADER_PORT", std::to_string(server.Port()).c_str(), 1);
  setenv("MAILREADER_USER", "alice", 1);
  // Without a password the variable is removed rather than left from an earlier call, so the
  // window has to ask.
  if (password)
    setenv("MAILREADER_PASSWORD", password, 1);
  else
    unsetenv("MAILREADER_PASSWORD");
}

void WindowTest::Connect(ScriptedPop3Server& server) {
  UseServer(server);
  form->Button1->click();
  // ASSERT ends the calling test if the connection failed, and prints the box that explains why.
  ASSERT_EQ(form->Label1->text(), QStringLiteral("連線成功")) << dialogs.OnlyBox();
}

std::string WindowTest::Finish(ScriptedPop3Server& server) {
  // The socket is dropped first so the server sees the close and its Finish can return.
  form->IdPOP31.DropSocket();
  return server.Finish();
}

void WindowTest::SelectMessage(int index) {
  // Clearing first leaves exactly one row selected, or none for a negative index.
  form->ListView1->clearSelection();
  if (index < 0) return;
  QTreeWidgetItem* item = form->ListView1->topLevelItem(index);
  ASSERT_NE(item, nullptr) << "no message at index " << index;
  item->setSelected(true);
}

std::vector<std::string> WindowTest::ListView1Row(int index) const {
  const QTreeWidgetItem* item = form->ListView1->topLevelItem(index);
  std::vector<std::string> row;
  // Four columns, matching the four headers of ListView1.
  for (int column = 0; column < 4; ++column) row.push_back(item->text(column).toStdString());
  return row;
}

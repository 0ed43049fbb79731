#pragma once
// The mail reader's window: its controls, its components and the handlers of
// its commands. Everything around the handlers (Big5 display, settings, the
// dialogs, the error box and the busy guard) lives in files of its own.
//
// Every command runs through a TCommandRunner: one command at a time (the
// command controls are disabled meanwhile, since pending events are processed
// while the window waits for the server), and a failure ends the command with
// one error box while the window stays usable.
//
// A running command can be stopped at once with Esc or by closing the window:
// the connection is dropped, the files the command had begun are removed and
// the status line says so. Whenever the connection is gone (stopped, dropped
// by the server, a read that waited kWindowReadTimeoutMs), the window shows it:
// the connect button comes back and Label1 no longer says 連線成功.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandRunner.h"
#include "app/common/FailureAdvice.h"
#include "coders/IdCoderMIME.h"
#include "message/IdMessage.h"
#include "platform/IdAntiFreeze.h"
#include "pop3/IdPOP3.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TStringGrid;
class TUserDialogs;

class TForm1 : public QWidget {
public:
  // dialogs answers every message box and dialog; applicationTitle is the
  // caption of message and error boxes.
  TForm1(TUserDialogs& dialogs, QString applicationTitle, QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, in creation order (their Qt object names are these names).
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QTreeWidget* ListView1 = nullptr;  // the mailbox: subject, sender, time, size
  QListWidget* ListView2 = nullptr;  // the attachment of the message viewed
  QPlainTextEdit* RichEdit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;
  TStringGrid* Grid1 = nullptr;
  QPushButton* Button6 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QToolButton* SettingsButton = nullptr;  // opens the server settings
  QLabel* StatusLabel = nullptr;          // progress of a download, a stopped command

  // The window's caption. After a connect over TLS without the certificate
  // check, the caption ends in kUnverifiedMark and Label1's tooltip says that
  // the server was not checked (Label1's own text stays "連線成功"); the next
  // checked or plain connect takes the mark away.
  static inline const QString kCaption = QStringLiteral("Form1");
  static inline const QString kUnverifiedMark = QStringLiteral(" [未驗證伺服器憑證]");
  static inline const QString kUnverifiedTip = QStringLiteral("伺服器的憑證未經驗證，連線可能遭冒充");
  // Label1 once a session has ended.
  static inline const QString kDisconnectedText = QStringLiteral("連線已中斷");
  // The status line after Esc (or closing) stopped a command.
  static inline const QString kStoppedText = QStringLiteral("已停止：連線已中斷，未完成的下載已刪除。請按「連線」重新連線。");

  // Components.
  TIdPOP3 IdPOP31;
  TIdMessage IdMessage1;
  TIdAntiFreeze IdAntiFreeze1;

  // The command handlers. They throw on failure; the signal wiring runs them
  // through the command runner, which shows the error box.
  void Button1Click();  // connect with the server settings (ServerSettings.h)
  void Button3Click();  // show the connect button again
  void Button2Click();  // list the mailbox in ListView1
  void Button4Click();  // show the selected message's text and attachment
  void Button5Click();  // list the mailbox in Grid1
  void Button6Click();  // copy the selected message's fields into the edit boxes
  void down();          // save the attachment of ListView2
  // The subject with its Big5 Base64 encoded words decoded.
  std::string Base64Decode(const std::string& text);

  // Stops the running command at once (Esc): drops the connection, removes
  // the files of the message being fetched and says so in the status line.
  // Nothing happens when no command runs.
  void StopCommand();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CreateControls();
  void CreateLabelsAndLists();
  void CreateButtons();
  void CreateGridAndEdits();
  void CreateStatusLine();
  void SetTabOrder();
  void WireCommands();
  void RunCommand(void (TForm1::*handler)());
  void EditSettings();
  void MarkSession(bool unverified);
  void ProcessMessages();
  // Labels size themselves to their text, keeping their place.
  static void SetLabelText(QLabel& label, const QString& text);
  // The exact size of a message, kept in ListView1's size column by the list.
  static constexpr int kMessageSizeRole = Qt::UserRole;
  void WireProgress();
  // After every command: the files of a stopped fetch go, the connection
  // state shows, a close asked for meanwhile happens.
  void AfterCommand();
  // Raises EIdNotConnected "Not Connected" unless a session is open.
  void RequireConnection();
  // Shows the connect button again when the session has ended.
  void ShowConnectionState();
  // Fetches message number into IdMessage1 with a progress text in the
  // status line (out of the size the list showed, when known).
  void FetchWithProgress(int number);
  void ShowProgress(std::int64_t bytes);
  void RemoveFetchedFiles();

  // Message number of the selected ListView1 item, or 0 when none is selected.
  int SelectedMessageNumber() const;
  // The same, but asks the user to select a message first when none is.
  int SelectedMessageNumberOrAsk();
  void ShowMessage(const QString& text);
  void ShowMessageLines(const std::vector<std::string>& lines);  // UTF-8
  // The message view read block by block: a shown text lives in a file.
  void ShowMessageFile();
  void ShowAttachment(const TIdAttachment& attachment);
  // Removes the window's temporary files that nothing shows any more: those
  // of a replaced message and of a fetch that failed half-way. The current
  // message's attachments and the one the attachment list offers stay.
  void RemoveUnusedTempFiles();

  TUserDialogs& dialogs_;
  TCommandRunner runner_;
  bool closeRequested_ = false;
  // Where the last connect went, and whether it is under way (for the advice
  // an error box gives).
  TFailureContext connectTarget_;
  bool sessionShown_ = false;  // Label1 says 連線成功
  // The download in progress: its size from the list (0: unknown), the bytes
  // so far, those of the earlier read work of this download, and the last
  // value shown.
  bool fetching_ = false;
  std::int64_t fetchSize_ = 0;
  std::int64_t fetchedBefore_ = 0;
  std::int64_t fetched_ = 0;
  std::int64_t shownProgress_ = -1;
};

// The program's one window.
extern TForm1* Form1;

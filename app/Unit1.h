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
//
// The status line always describes the present: each command clears it when
// it starts, says what it is doing (connecting, logging in, listing n of N,
// downloading bytes of the size) and how it ended when that ended the session.
//
// A view answers one request and shows which: while a message comes, the
// text box says which one; when it is in, the selection returns to its row
// (the list stays usable meanwhile); a stopped or failed view leaves the text
// and the attachment list empty. Text from the message shows steering
// characters as visible escapes (app/OutsideText.h).
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandRunner.h"
#include "app/FailureAdvice.h"
#include "app/ServerSettings.h"
#include "app/StatusText.h"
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
class QTreeWidgetItem;
class TStringGrid;
class TTextPager;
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
  QLabel* StatusLabel = nullptr;          // what the window is doing, how a command ended

  // The window's caption. After a connect over TLS without the certificate
  // check, the caption ends in kUnverifiedMark and Label1's tooltip says that
  // the server was not checked (Label1's own text stays "連線成功"); the next
  // checked or plain connect takes the mark away.
  static inline const QString kCaption = QStringLiteral("Form1");
  static inline const QString kUnverifiedMark = QStringLiteral(" [未驗證伺服器憑證]");
  static inline const QString kUnverifiedTip = QStringLiteral("伺服器的憑證未經驗證，連線可能遭冒充");
  // Label1 once a session has ended.
  static inline const QString kDisconnectedText = QStringLiteral("連線已中斷");
  // The question after the server settings changed while a session is open.
  static inline const QString kReconnectQuestion =
      QStringLiteral("伺服器設定已變更。要中斷目前的連線，改用新的設定重新連線嗎？");

  // Components.
  TIdPOP3 IdPOP31;
  TIdMessage IdMessage1;
  TIdAntiFreeze IdAntiFreeze1;

  // The command handlers. They throw on failure; the signal wiring runs them
  // through the command runner, which shows the error box.
  // Connects with the server settings (ServerSettings.h). With a session open
  // to another server (the settings changed), that session ends first; to the
  // same server: "Already connected.".
  void Button1Click();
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
  void showEvent(QShowEvent* event) override;

private:
  void CreateControls();
  void CreateLabelsAndLists();
  void CreateButtons();
  void CreateGridAndEdits();
  void CreateStatusLine();
  void SetTabOrder();
  void ShowFocusOnLists();
  void PlaceOnItsScreen();
  void WireCommands();
  void RunCommand(void (TForm1::*handler)());
  // Edits the server settings; when they changed while a session is open,
  // asks whether to reconnect and does.
  void EditSettings();
  void EndSession();
  void ClearMailboxViews();
  void SetStatus(const std::string& utf8);
  void MarkSession(bool unverified);
  void ProcessMessages();
  // Labels size themselves to their text, keeping their place.
  static void SetLabelText(QLabel& label, const QString& text);
  // The exact size of a message, kept in ListView1's size column by the list.
  static constexpr int kMessageSizeRole = Qt::UserRole;
  void WireProgress();
  // After every command: the status line says how a command that ended the
  // session ended, the connection state shows, a close asked for meanwhile
  // happens.
  void AfterCommand(bool completed, std::optional<TCommandEnd> end);
  // Raises EIdNotConnected "Not Connected" unless a session is open.
  void RequireConnection();
  // Shows the connect button again when the session has ended.
  void ShowConnectionState();
  // Fetches message number into IdMessage1 with a progress text in the
  // status line (out of the size the list showed, when known).
  // A fetch that fails (or is stopped) removes its files at once.
  void FetchWithProgress(int number);
  // The raw bytes received for the fetch so far, of its size.
  void ShowProgress();
  void RemoveFetchedFiles();
  // Empties the text and the attachment list; the text box says which
  // message is coming.
  void BeginView(int number);
  // The row of the view selected again, should the selection have moved.
  void FollowSelection(QTreeWidgetItem* row);

  // Message number of the selected ListView1 item, or 0 when none is selected.
  int SelectedMessageNumber() const;
  // The same, but asks the user to select a message first when none is.
  int SelectedMessageNumberOrAsk();
  void ShowMessage(const QString& text);
  // IdMessage1 is about to hold something else: the text view lets go of it.
  void ReleaseMessage();
  void ShowAttachment(const TIdAttachment& attachment);
  // Removes the window's temporary files that nothing shows any more: those
  // of a replaced message and of a fetch that failed half-way. The current
  // message's attachments and the one the attachment list offers stay.
  void RemoveUnusedTempFiles();

  TUserDialogs& dialogs_;
  TCommandRunner runner_;
  TTextPager* textPager_ = nullptr;  // the message text in RichEdit1, a page at a time
  bool closeRequested_ = false;
  bool placed_ = false;
  // Where the last connect went, and whether it is under way (for the advice
  // an error box gives).
  TFailureContext connectTarget_;
  bool sessionShown_ = false;  // Label1 says 連線成功
  // The settings of the session open or last opened: the mailbox the lists show.
  std::optional<TServerSettings> session_;
  bool stoppedDownload_ = false;  // Esc came during a download
  QWidget* focusAfterCommand_ = nullptr;
  // The download in progress: its size from the list (0: unknown), the bytes
  // reading has taken so far and those of its earlier pieces of read work.
  bool fetching_ = false;
  std::int64_t fetchSize_ = 0;
  std::int64_t fetchTaken_ = 0;
  std::int64_t fetchedBefore_ = 0;
};

// The program's one window.
extern TForm1* Form1;

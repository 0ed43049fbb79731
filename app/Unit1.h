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
//
// The local store (store/IdMailStore.h) of the configured account keeps the
// messages read: at start-up the list shows its rows before anything is
// typed, a listing after the connect takes the rows of known messages from it
// and asks the server only for new ones, and a message it holds is read from
// it, connected or not. A row names its message by the message's unique id
// (app/MailboxRow.h), so whatever the server renumbered, a click opens the
// row's own message or says why it cannot.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandRunner.h"
#include "app/FailureAdvice.h"
#include "app/RowTie.h"
#include "app/ServerSettings.h"
#include "app/StatusText.h"
#include "coders/IdCoderMIME.h"
#include "message/IdMessage.h"
#include "platform/IdAntiFreeze.h"
#include "pop3/IdPOP3.h"
#include "store/IdStoredListing.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TIdMailStore;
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
  // Why a row's message cannot be read: offline without a stored copy; gone
  // from the server without one; numbered by an earlier session and without
  // a unique id to find it by.
  static inline const QString kNotStoredOffline = QStringLiteral(
      "這封郵件沒有存在本機，離線時無法查閱。請先按「連線」連到郵件伺服器，再查閱它。");
  static inline const QString kGoneNotStored =
      QStringLiteral("這封郵件已不在伺服器上，本機也沒有存下它，無法查閱。");
  static inline const QString kListOutOfDate = QStringLiteral(
      "郵件清單是上次連線時讀取的，伺服器可能已重新編號，無法確定這一列是哪一封郵件。請按「收信」重新讀取郵件"
      "清單，再查閱。");

  // What the window says of a view that shows another message than the
  // selected row's (greyed): the status line when the selection moves, the
  // view's tooltip (%1: the message's subject). The grid's tooltip when its
  // numbers are an earlier session's.
  static inline const QString kOtherRowNote = QStringLiteral(
      "變灰的內容屬於另一封郵件，不是選取的這一封：選回它的那一列，或按「查閱內容」查閱選取的郵件。");
  static inline const QString kOtherRowTip = QStringLiteral("這是「%1」的內容，不是選取的郵件");
  static inline const QString kOldGridTip =
      QStringLiteral("這是上一次連線時的郵件編號，伺服器可能已重新編號：請按「更新」重新讀取。");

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
  void WireProgress();
  // After every command: the status line says how a command that ended the
  // session ended, the connection state shows, a close asked for meanwhile
  // happens.
  void AfterCommand(bool completed, std::optional<TCommandEnd> end);
  // Raises EIdNotConnected "Not Connected" unless a session is open.
  void RequireConnection();
  // Shows the connect button again when the session has ended.
  void ShowConnectionState();
  // Runs download with a progress text in the status line (out of size, the
  // size the list showed; 0: unknown). A download that fails (or is stopped)
  // removes its files at once.
  void WithProgress(std::int64_t size, const std::function<void()>& download);
  // Fetches message number into IdMessage1 that way; size is the row's LIST
  // size (-1: not known), which bounds the answer too.
  void FetchWithProgress(int number, std::int64_t size);
  // The raw bytes received for the fetch so far, of its size.
  void ShowProgress();
  void RemoveFetchedFiles();
  // Empties the text and the attachment list; the text box says which
  // message is coming.
  void BeginView(int number);
  // The row of the view selected again, should the selection have moved.
  void FollowSelection(QTreeWidgetItem* row);

  // The selected ListView1 item; nullptr when none is selected, after asking
  // the user to select a message first.
  QTreeWidgetItem* SelectedRowOrAsk();
  // The selected ListView1 item; nullptr when none is.
  QTreeWidgetItem* SelectedRow() const;
  // The one rule for every view of a message: current only under its own
  // row (the text and attachments, the edit boxes), the grid only in the
  // session whose numbers it shows. Any other view is greyed, its tooltip
  // says whose it is, and the attachment list offers nothing to save.
  void ShowWhoseViews();
  // The selection moved: the views follow it, and the status line says why
  // some greyed.
  void FollowSelectionWithViews();
  // Whether the text view or the edit boxes show another message than the
  // selected row's.
  bool ShowsOtherRows() const;
  // The subject of IdMessage1 as a view's tooltip names its message.
  QString ShownSubject() const;
  // Lists the mailbox of count messages in ListView1, through the store when
  // there is one.
  void ListMailboxRows(int count);

  // --- the local store (Unit1Store.cpp) ---
  // At start-up: the rows of the configured account's store, when it has one
  // and the settings keep a store.
  void ShowStoredMailbox();
  // Opens the store of the account of settings (making it when make is true)
  // unless the settings keep none; store_ is empty without one. Returns what
  // the status line should add (an index set aside, a store that cannot be
  // used), empty when nothing.
  std::string OpenStore(const TServerSettings& settings, bool make);
  // Lists count messages through the store, then the rows gone from the
  // server. A listing cut short leaves the store's rows instead of the few it
  // gave.
  void ListThroughStore(int count, const TIdStoredListingRow& addRow);
  // Adds the store's rows in list order to ListView1: all of them (at
  // start-up), or only those gone from the server (after this session's
  // listing).
  void AddStoredRows(bool goneOnly);
  // Reads the message of item into IdMessage1: its stored copy when the store
  // has one, else from the server (into the store when there is one). False
  // when it cannot be read (a box has said why).
  bool ReadRowMessage(QTreeWidgetItem& item);
  // The path of the stored copy of the message with this unique id; empty
  // when the store holds none.
  std::string StoredFile(QTreeWidgetItem& item);
  // The number in this session of item's message: the row's own when this
  // session's listing gave it, else found by its unique id (which renumbers
  // every row); 0 when it is no longer on the server or cannot be found.
  int CurrentNumber(QTreeWidgetItem& item);
  // Every row with a unique id gets its number in this session from the
  // server's UIDL answer; rows not on the server are marked gone. False when
  // the server gave no ids.
  bool RenumberRows();
  void ShowMessage(const QString& text);
  // IdMessage1 is about to hold something else: the text view lets go of it.
  void ReleaseMessage();
  void ShowAttachment(const TIdAttachment& attachment);
  // Removes the window's temporary files that nothing shows any more: those
  // of a replaced message and of a fetch that failed half-way. The current
  // message's attachments and text files, and those the attachment list
  // offers, stay.
  void RemoveUnusedTempFiles();

  TUserDialogs& dialogs_;
  TCommandRunner runner_;
  TTextPager* textPager_ = nullptr;  // the message text in RichEdit1, a page at a time
  bool closeRequested_ = false;
  bool placed_ = false;
  // The store of the mailbox the list shows; empty without one.
  std::unique_ptr<TIdMailStore> store_;
  // Counts the sessions opened: a row's message number holds in its session only.
  int sessionNumber_ = 0;
  // Where the last connect went, and whether it is under way (for the advice
  // an error box gives).
  TFailureContext connectTarget_;
  bool sessionShown_ = false;  // Label1 says 連線成功
  // The settings of the session open or last opened, or of the store whose
  // rows the list showed at start-up: the mailbox the lists show.
  std::optional<TServerSettings> session_;
  bool stoppedDownload_ = false;  // Esc came during a download
  TRowTie viewTie_;    // whose message RichEdit1 and ListView2 show
  TRowTie fieldsTie_;  // whose fields Edit1 to Edit3 show
  int gridSession_ = 0;  // the session whose numbers Grid1 shows; 0: none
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

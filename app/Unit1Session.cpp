// The session as the window shows it: whether it stands, the progress of a
// download, stopping a command that runs, and how a command ended.
#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/TransferText.h"
#include "app/Unit1.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

void TForm1::RequireConnection() {
  if (!IdPOP31.IsConnected()) throw EIdNotConnected(RSIdText::NotConnected);
}

void TForm1::ShowConnectionState() {
  if (!sessionShown_ || IdPOP31.IsConnected()) return;
  sessionShown_ = false;
  SetLabelText(*Label1, kDisconnectedText);
  MarkSession(false);
  Button1->show();
}

void TForm1::AfterCommand(bool completed, std::optional<TCommandEnd> end) {
  if (runner_.Abandoned()) {
    SetStatus(CommandEndText(stoppedDownload_ ? TCommandEnd::StoppedDownload : TCommandEnd::Stopped));
  } else if (!completed) {
    // The box has said why; the status line says only what is left of the session.
    const bool lost = sessionShown_ && !IdPOP31.IsConnected();
    if (lost)
      SetStatus(CommandEndText(end.value_or(TCommandEnd::ConnectionLost)));
    else
      StatusLabel->clear();
  }
  ShowConnectionState();
  ShowWhoseViews();  // the command controls are enabled again: the attachment list too?
  // A command that leaves views greyed (a listing replaced the rows, another
  // row was read) and has nothing else to say says why.
  if (StatusLabel->text().isEmpty() && ShowsOtherRows()) SetStatus(kOtherRowNote.toStdString());
  // Once the command controls are enabled again, which they were not when
  // the command chose where the focus goes next.
  if (focusAfterCommand_) focusAfterCommand_->setFocus();
  focusAfterCommand_ = nullptr;
  if (closeRequested_) QTimer::singleShot(0, this, [this] { close(); });
}

void TForm1::StopCommand() {
  if (!runner_.Busy()) return;
  runner_.AbandonCurrent();
  stoppedDownload_ = fetching_;
  IdPOP31.DropSocket();  // the wait in progress fails at once
}

// The attachments of a failed or stopped fetch are incomplete or unwanted:
// their files go, the partly written one too; those the attachment list
// offers stay.
void TForm1::RemoveFetchedFiles() {
  ReleaseMessage();
  RemoveUnusedTempFiles();
}

// --- download progress ------------------------------------------------------

// Progress is what came from the socket: the bytes reading has taken (the
// read work, several pieces of it for one message, each starting its count
// anew) and those received but not yet taken. So a server that stalls
// half-way shows how far it got. The count is shown after every receive and
// every wait slice (the anti-freeze step) and whenever reading moves on.
void TForm1::WireProgress() {
  IdPOP31.OnWorkBegin = [this](TIdComponent&, TWorkMode mode, std::int64_t) {
    if (mode == wmRead) fetchedBefore_ = fetchTaken_;
  };
  IdPOP31.OnWork = [this](TIdComponent&, TWorkMode mode, std::int64_t count) {
    if (mode != wmRead || !fetching_) return;
    fetchTaken_ = fetchedBefore_ + count;
    ShowProgress();
  };
  IdAntiFreeze1.OnProcessMessages = [this](bool) {
    if (fetching_) ShowProgress();
    QCoreApplication::processEvents();
  };
}

void TForm1::FetchWithProgress(int number, std::int64_t size) {
  WithProgress(std::max<std::int64_t>(size, 0), [this, number, size] { IdPOP31.FetchMessage(number, IdMessage1, size); });
}

void TForm1::WithProgress(std::int64_t size, const std::function<void()>& download) {
  fetchSize_ = size;
  fetchTaken_ = fetchedBefore_ = 0;
  fetching_ = true;
  ShowProgress();
  try {
    download();
  } catch (...) {
    fetching_ = false;
    RemoveFetchedFiles();  // now, not at the next view or connect
    throw;
  }
  fetching_ = false;
}

void TForm1::ShowProgress() {
  const std::int64_t bytes = fetchTaken_ + IdPOP31.InputBuffer().ByteCount();
  SetStatus(DownloadProgressText(bytes, fetchSize_));
}

// --- window events ----------------------------------------------------------

// Esc stops a running command. Return presses the focused button of any kind
// (a push button does it itself; the settings button is a tool button).
void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && runner_.Busy()) {
    StopCommand();
    return;
  }
  const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (auto* button = qobject_cast<QAbstractButton*>(focusWidget()); isReturn && button && button->isEnabled()) {
    button->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Closing while a command runs stops it; the window closes once the command
// has unwound, without an error box.
void TForm1::closeEvent(QCloseEvent* event) {
  if (!runner_.Busy()) {
    QWidget::closeEvent(event);
    return;
  }
  closeRequested_ = true;
  StopCommand();
  event->ignore();
}

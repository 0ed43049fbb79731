// The session as the window shows it: whether it stands, the progress of a
// download, and stopping a command that runs.
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/Unit1.h"
#include "app/common/TransferText.h"
#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

namespace {
// Without a known size the progress text changes once per this many bytes.
constexpr std::int64_t kProgressStepBytes = 64 * 1024;
}  // namespace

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

void TForm1::AfterCommand() {
  if (runner_.Abandoned()) RemoveFetchedFiles();
  ShowConnectionState();
  if (closeRequested_) QTimer::singleShot(0, this, [this] { close(); });
}

void TForm1::StopCommand() {
  if (!runner_.Busy()) return;
  runner_.AbandonCurrent();
  IdPOP31.DropSocket();  // the wait in progress fails at once
  StatusLabel->setText(kStoppedText);
}

// The attachments of a stopped fetch are incomplete or unwanted: their files
// go, the partly written one too; those the attachment list offers stay.
void TForm1::RemoveFetchedFiles() {
  IdMessage1.ClearMessage();
  RemoveUnusedTempFiles();
}

// --- download progress ------------------------------------------------------

// The message is read as several pieces of read work (header, body); the
// bytes of the earlier pieces carry over into the next.
void TForm1::WireProgress() {
  IdPOP31.OnWorkBegin = [this](TIdComponent&, TWorkMode mode, std::int64_t) {
    if (mode == wmRead) fetchedBefore_ = fetched_;
  };
  IdPOP31.OnWork = [this](TIdComponent&, TWorkMode mode, std::int64_t count) {
    if (mode == wmRead && fetching_) ShowProgress(fetchedBefore_ + count);
  };
}

void TForm1::FetchWithProgress(int number) {
  const QTreeWidgetItem* item = ListView1->topLevelItem(number - 1);
  fetchSize_ = item ? item->data(3, kMessageSizeRole).toLongLong() : 0;
  fetched_ = fetchedBefore_ = 0;
  shownProgress_ = -1;
  fetching_ = true;
  ShowProgress(0);
  struct EndOfFetch {
    TForm1& form;
    ~EndOfFetch() {
      form.fetching_ = false;
      if (!form.runner_.Abandoned()) form.StatusLabel->clear();
    }
  } end{*this};
  IdPOP31.FetchMessage(number, IdMessage1);
}

void TForm1::ShowProgress(std::int64_t bytes) {
  fetched_ = bytes;
  const std::int64_t step = fetchSize_ > 0 ? DownloadPercent(bytes, fetchSize_) : bytes / kProgressStepBytes;
  if (step == shownProgress_) return;
  shownProgress_ = step;
  StatusLabel->setText(QString::fromStdString(DownloadProgressText(bytes, fetchSize_)));
}

// --- window events ----------------------------------------------------------

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && runner_.Busy()) {
    StopCommand();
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

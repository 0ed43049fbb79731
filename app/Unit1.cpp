#include "app/Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <set>

#include "app/AttachmentFile.h"
#include "app/common/Big5Subject.h"
#include "app/common/MessageDisplay.h"
#include "headers/IdException.h"
#include "app/Big5Text.h"
#include "app/MessageFields.h"
#include "app/ServerSettings.h"
#include "app/StringGrid.h"
#include "app/Unit1Geometry.h"
#include "app/UserDialogs.h"
#include "headers/IdDateTime.h"
#include "platform/IdTempFile.h"
#include "pop3/IdPOP3Listing.h"

TForm1* Form1 = nullptr;

namespace {
// A ListView2 item keeps the path of the attachment's file and its name.
constexpr int kSavedFilePathRole = Qt::UserRole;
constexpr int kAttachmentNameRole = Qt::UserRole + 1;

// The caption of a list row whose message failed: what could be read of the
// subject, then why it failed.
QString FailedRowCaption(const QString& subject, const QString& error) {
  const QString reason = QStringLiteral("（讀取失敗：%1）").arg(error.trimmed());
  return subject.isEmpty() ? reason : subject + QLatin1Char(' ') + reason;
}
}  // namespace

void TForm1::SetLabelText(QLabel& label, const QString& text) {
  label.setText(text);
  label.adjustSize();
}

TForm1::TForm1(TUserDialogs& dialogs, QString applicationTitle, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), runner_(this, dialogs, std::move(applicationTitle)) {
  CreateControls();
  IdPOP31.MaxLineAction = maException;
  IdPOP31.ReadTimeout = kWindowReadTimeoutMs;  // a silent server must not hold the window forever
  IdMessage1.ContentType = "html";
  IdAntiFreeze1.OnProcessMessages = [](bool) { QCoreApplication::processEvents(); };
  ApplyStoredDisplaySettings();
  WireCommands();
  WireProgress();
  Form1 = this;
}

TForm1::~TForm1() {
  IdAntiFreeze1.OnProcessMessages = nullptr;
  RemoveTempFiles();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::WireCommands() {
  const auto wire = [this](QPushButton* button, void (TForm1::*handler)()) {
    runner_.AddCommandControl(button);
    connect(button, &QPushButton::clicked, this, [this, handler] { RunCommand(handler); });
  };
  wire(Button1, &TForm1::Button1Click);
  wire(Button2, &TForm1::Button2Click);
  wire(Button3, &TForm1::Button3Click);
  wire(Button4, &TForm1::Button4Click);
  wire(Button5, &TForm1::Button5Click);
  wire(Button6, &TForm1::Button6Click);
  runner_.AddCommandControl(ListView2);
  runner_.AddCommandControl(SettingsButton);
  // A click, a double-click or Return on an attachment saves it. Where the
  // style activates items on a single click, that click saves it once.
  if (!ListView2->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, ListView2))
    connect(ListView2, &QListWidget::itemClicked, this, [this] { RunCommand(&TForm1::down); });
  connect(ListView2, &QListWidget::itemActivated, this, [this] { RunCommand(&TForm1::down); });
  runner_.Advice = [this](const std::exception& failure) {
    TFailureContext context = connectTarget_;
    context.Greeted = !IdPOP31.LastReply().TextCode().empty();
    return QString::fromStdString(FailureAdvice(failure, context));
  };
  connect(SettingsButton, &QToolButton::clicked, this, &TForm1::EditSettings);
}

void TForm1::RunCommand(void (TForm1::*handler)()) {
  connectTarget_.Connecting = false;
  runner_.Run([this, handler] {
    try {
      (this->*handler)();
    } catch (const EIdReadTimeout&) {
      IdPOP31.DropSocket();  // a late answer would be read as the next command's
      throw;
    }
  });
  AfterCommand();
}

// --- Connect ----------------------------------------------------------------

void TForm1::Button1Click() {
  TServerSettings settings = LoadServerSettings();
  if (settings.Host.empty()) {
    EditSettings();  // nothing to connect to yet: ask for the server first
    settings = LoadServerSettings();
    if (settings.Host.empty()) return;
  }
  std::optional<std::string> password = PasswordFromEnvironment();
  if (!password)
    password = dialogs_.AskPassword(this, runner_.Title(), QString::fromStdString(settings.Username));
  if (!password) return;  // cancelled: nothing is sent

  ApplyServerSettings(settings, IdPOP31);
  IdPOP31.Password = *password;
  connectTarget_ = TFailureContext{true, false, settings.TLS, settings.Port};
  IdPOP31.LastReply().Clear();  // so a failure can tell whether the greeting came
  IdPOP31.OpenSession(-1);
  connectTarget_.Connecting = false;
  SetLabelText(*Label1, QStringLiteral("連線成功"));
  sessionShown_ = true;
  MarkSession(IsUnverifiedTLS(settings));
  Button1->hide();
}

void TForm1::MarkSession(bool unverified) {
  setWindowTitle(unverified ? kCaption + kUnverifiedMark : kCaption);
  Label1->setToolTip(unverified ? kUnverifiedTip : QString());
}

void TForm1::Button3Click() { Button1->show(); }

// --- Mailbox commands -------------------------------------------------------

void TForm1::Button2Click() {
  RequireConnection();
  ListView1->clear();
  const int count = IdPOP31.CountMessages();
  if (count <= 0) {
    ShowMessage(QStringLiteral("信箱內沒有郵件"));
    return;
  }
  // One row per message as its answer arrives; a message that fails keeps
  // its row, with what could be read and why it failed.
  ListMailbox(IdPOP31, IdMessage1, count, {}, [this](const TIdListedMessage& row) {
    auto* item = new QTreeWidgetItem(ListView1);
    QString caption = QString::fromStdString(SubjectText(row.Header));
    if (!row.Error.empty()) caption = FailedRowCaption(caption, Big5ToQString(row.Error));
    item->setText(0, caption);
    item->setText(1, QString::fromStdString(SenderText(row.Header)));
    item->setText(2, QString::fromStdString(DateTimeText(row.Header.Date)));
    item->setText(3, QString::fromStdString(SizeText(row.Size)));
    item->setData(3, kMessageSizeRole, row.Size);
  });
}

void TForm1::Button4Click() {
  RequireConnection();
  const int number = SelectedMessageNumberOrAsk();
  if (number == 0) return;
  ListView2->clear();  // its files go with the message they came from
  IdMessage1.ClearMessage();
  RemoveUnusedTempFiles();
  FetchWithProgress(number);  // a refused RETR leaves the message cleared
  if (MessageTextInFile(IdMessage1))
    ShowMessageFile();
  else
    ShowMessageLines(MessageTextLines(IdMessage1));
  for (int i = 0; i < IdMessage1.Parts.Count(); ++i) {
    if (const auto* attachment = IdMessage1.Parts.ItemAs<TIdAttachment>(i)) ShowAttachment(*attachment);
  }
  RemoveUnusedTempFiles();  // the attachment the list offered before
}

void TForm1::Button5Click() {
  RequireConnection();
  Grid1->SetRowCount(kGridRows);
  for (int row = 0; row < Grid1->RowCount(); ++row) Grid1->ClearRow(row);
  const int count = IdPOP31.CountMessages();
  Grid1->SetCell(1, 0, QStringLiteral("信件主題"));
  Grid1->SetCell(2, 0, QStringLiteral("寄件者"));
  Grid1->SetCell(3, 0, QStringLiteral("日期"));
  if (count <= 0) {
    ShowMessage(QStringLiteral("目前沒有新郵件!"));
    return;
  }
  for (int row = 1; row <= count; ++row) {
    ProcessMessages();
    IdMessage1.ClearMessage();
    IdPOP31.FetchHeader(row, IdMessage1);
    // One row per message: the grid grows as the messages come in.
    if (row >= Grid1->RowCount()) Grid1->SetRowCount(row + 1);
    Grid1->SetCell(1, row, QString::fromStdString(SubjectText(IdMessage1)));
    Grid1->SetCell(2, row, QString::fromStdString(SenderText(IdMessage1)));
    Grid1->SetCell(3, row, QString::fromStdString(TimeOfDayText(IdMessage1.Date)));
  }
}

void TForm1::Button6Click() {
  RequireConnection();
  const int number = SelectedMessageNumberOrAsk();
  if (number == 0) return;
  IdMessage1.ClearMessage();
  RemoveUnusedTempFiles();
  FetchWithProgress(number);
  Edit1->setText(QString::fromStdString(SubjectText(IdMessage1)));
  Edit2->setText(QString::fromStdString(SenderText(IdMessage1)));
  Edit3->setText(QString::fromStdString(TimeOfDayText(IdMessage1.Date)));
}

void TForm1::down() {
  const QListWidgetItem* item = ListView2->currentItem();
  if (item == nullptr) return;
  const std::optional<QString> target =
      dialogs_.AskSaveFileName(this, SafeAttachmentName(item->data(kAttachmentNameRole).toString()));
  if (!target) return;  // cancelled: nothing changes
  CopyAttachmentFile(item->data(kSavedFilePathRole).toByteArray().toStdString(), *target);
  SetLabelText(*Label2, QStringLiteral("下載"));
}

std::string TForm1::Base64Decode(const std::string& text) {
  return DecodeBig5Base64Words(text, [this] { ProcessMessages(); });
}

// --- Helpers ----------------------------------------------------------------

int TForm1::SelectedMessageNumber() const {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  if (selected.isEmpty()) return 0;
  return ListView1->indexOfTopLevelItem(selected.first()) + 1;
}

int TForm1::SelectedMessageNumberOrAsk() {
  const int number = SelectedMessageNumber();
  if (number == 0) ShowMessage(QStringLiteral("請先選擇一封郵件"));
  return number;
}

void TForm1::ShowMessage(const QString& text) { dialogs_.ShowMessage(this, runner_.Title(), text); }

void TForm1::ShowMessageLines(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const std::string& line : lines) shown << QString::fromStdString(line);
  RichEdit1->setPlainText(shown.join(QLatin1Char('\n')));
}

void TForm1::ShowMessageFile() {
  QString shown;
  ForEachMessageTextRun(IdMessage1, [&](std::string_view run) { shown += QString::fromUtf8(run.data(), static_cast<qsizetype>(run.size())); });
  if (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
  RichEdit1->setPlainText(shown);
}

// One item per attachment: its name and the size of its decoded file.
void TForm1::ShowAttachment(const TIdAttachment& attachment) {
  const QString name = QString::fromStdString(AttachmentNameText(attachment));
  auto* item = new QListWidgetItem(AttachmentItemText(name, attachment.SavedFilePath), ListView2);
  item->setData(kSavedFilePathRole, QByteArray::fromStdString(attachment.SavedFilePath));
  item->setData(kAttachmentNameRole, name);
  item->setToolTip(item->text());
}

void TForm1::RemoveUnusedTempFiles() {
  std::set<std::string> inUse;
  for (int i = 0; i < IdMessage1.Parts.Count(); ++i)
    if (const auto* attachment = IdMessage1.Parts.ItemAs<TIdAttachment>(i)) inUse.insert(attachment->SavedFilePath);
  for (int i = 0; i < ListView2->count(); ++i)
    inUse.insert(ListView2->item(i)->data(kSavedFilePathRole).toByteArray().toStdString());
  for (const std::string& path : TempFiles())
    if (inUse.count(path) == 0) RemoveTempFile(path);
}

void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm1::EditSettings() {
  TServerSettings settings = LoadStoredServerSettings();
  if (dialogs_.EditServerSettings(this, settings)) SaveServerSettings(settings);
}

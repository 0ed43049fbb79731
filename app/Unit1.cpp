#include "app/Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/AttachmentFile.h"
#include "app/common/Big5Subject.h"
#include "app/common/MessageDisplay.h"
#include "app/Big5Text.h"
#include "app/MessageFields.h"
#include "app/ServerSettings.h"
#include "app/StringGrid.h"
#include "app/Unit1Geometry.h"
#include "app/UserDialogs.h"
#include "headers/IdDateTime.h"

TForm1* Form1 = nullptr;

namespace {
// The ListView2 item keeps the path of the attachment's file.
constexpr int kSavedFilePathRole = Qt::UserRole;

// Labels size themselves to their text, keeping their place.
void SetLabelText(QLabel& label, const QString& text) {
  label.setText(text);
  label.adjustSize();
}
}  // namespace

TForm1::TForm1(TUserDialogs& dialogs, QString applicationTitle, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), runner_(this, dialogs, std::move(applicationTitle)) {
  CreateControls();
  IdPOP31.MaxLineAction = maException;
  IdPOP31.ReadTimeout = 0;
  IdMessage1.ContentType = "html";
  IdAntiFreeze1.OnProcessMessages = [](bool) { QCoreApplication::processEvents(); };
  ApplyStoredDisplaySettings();
  WireCommands();
  Form1 = this;
}

TForm1::~TForm1() {
  IdAntiFreeze1.OnProcessMessages = nullptr;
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
  connect(ListView2, &QListWidget::itemClicked, this, [this] { RunCommand(&TForm1::down); });
  connect(SettingsButton, &QToolButton::clicked, this, &TForm1::EditSettings);
}

void TForm1::RunCommand(void (TForm1::*handler)()) {
  runner_.Run([this, handler] { (this->*handler)(); });
  if (closeRequested_) QTimer::singleShot(0, this, [this] { close(); });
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
  IdPOP31.OpenSession(-1);
  SetLabelText(*Label1, QStringLiteral("連線成功"));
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
  ListView1->clear();
  const int count = IdPOP31.CountMessages();
  if (count <= 0) {
    ShowMessage(QStringLiteral("信箱內沒有郵件"));
    return;
  }
  for (int number = 1; number <= count; ++number) {
    IdMessage1.ClearMessage();
    IdPOP31.FetchHeader(number, IdMessage1);
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(0, QString::fromStdString(SubjectText(IdMessage1)));
    item->setText(1, QString::fromStdString(SenderText(IdMessage1)));
    item->setText(2, QString::fromStdString(DateTimeText(IdMessage1.Date)));
    item->setText(3, QString::fromStdString(SizeText(IdPOP31.MessageSize(number))));
  }
}

void TForm1::Button4Click() {
  const int number = SelectedMessageNumberOrAsk();
  if (number == 0) return;
  IdMessage1.ClearMessage();
  IdPOP31.FetchMessage(number, IdMessage1);  // a refused RETR leaves the message cleared
  ShowMessageLines(MessageTextLines(IdMessage1));
  for (int i = 0; i < IdMessage1.Parts.Count(); ++i) {
    if (const auto* attachment = IdMessage1.Parts.ItemAs<TIdAttachment>(i)) ShowAttachment(*attachment);
  }
}

void TForm1::Button5Click() {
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
  const int number = SelectedMessageNumberOrAsk();
  if (number == 0) return;
  IdMessage1.ClearMessage();
  IdPOP31.FetchMessage(number, IdMessage1);
  Edit1->setText(QString::fromStdString(SubjectText(IdMessage1)));
  Edit2->setText(QString::fromStdString(SenderText(IdMessage1)));
  Edit3->setText(QString::fromStdString(TimeOfDayText(IdMessage1.Date)));
}

void TForm1::down() {
  const QListWidgetItem* item = ListView2->currentItem();
  if (item == nullptr) return;
  const std::optional<QString> target = dialogs_.AskSaveFileName(this, SafeAttachmentName(item->text()));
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

void TForm1::ShowAttachment(const TIdAttachment& attachment) {
  ListView2->clear();
  auto* item = new QListWidgetItem(QString::fromStdString(AttachmentNameText(attachment)), ListView2);
  item->setData(kSavedFilePathRole, QByteArray::fromStdString(attachment.SavedFilePath));
}

void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm1::EditSettings() {
  TServerSettings settings = LoadStoredServerSettings();
  if (dialogs_.EditServerSettings(this, settings)) SaveServerSettings(settings);
}

// --- Window events ----------------------------------------------------------

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ListView1->resize(ListView1Width(width()), ListView1->height());
}

// Closing while a command waits for the server: the command's wait fails once
// the socket is dropped, the command unwinds without an error box, and the
// window closes after it.
void TForm1::closeEvent(QCloseEvent* event) {
  if (!runner_.Busy()) {
    QWidget::closeEvent(event);
    return;
  }
  closeRequested_ = true;
  runner_.AbandonCurrent();
  IdPOP31.DropSocket();
  event->ignore();
}

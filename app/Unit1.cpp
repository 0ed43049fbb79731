#include "app/Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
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
#include <memory>
#include <set>

#include "app/AttachmentFile.h"
#include "app/OutsideText.h"
#include "app/common/Big5Subject.h"
#include "app/common/MessageDisplay.h"
#include "headers/IdException.h"
#include "app/Big5Text.h"
#include "app/MailboxRow.h"
#include "app/MessageFields.h"
#include "app/ServerSettings.h"
#include "app/StringGrid.h"
#include "app/TextPager.h"
#include "app/common/TextPartReader.h"
#include "app/Unit1Geometry.h"
#include "app/UserDialogs.h"
#include "headers/IdDateTime.h"
#include "headers/IdResourceStrings.h"
#include "platform/IdTempFile.h"
#include "pop3/IdPOP3Listing.h"
#include "store/IdMailStore.h"
#include "store/IdStoredListing.h"

TForm1* Form1 = nullptr;

namespace {
// A ListView2 item keeps the path of the attachment's file and its name.
constexpr int kSavedFilePathRole = Qt::UserRole;
constexpr int kAttachmentNameRole = Qt::UserRole + 1;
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
  ApplyStoredDisplaySettings();
  WireCommands();
  WireProgress();
  ShowStoredMailbox();
  Form1 = this;
}

TForm1::~TForm1() {
  IdAntiFreeze1.OnProcessMessages = nullptr;
  // The list empties itself as it goes, after this window's members have gone.
  disconnect(ListView1, nullptr, this, nullptr);
  disconnect(ListView1->model(), nullptr, this, nullptr);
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
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TForm1::FollowSelectionWithViews);
  // A listing empties the list before it fills it: the rows go without a
  // change of selection being told.
  connect(ListView1->model(), &QAbstractItemModel::modelReset, this, &TForm1::ShowWhoseViews);
  connect(ListView1->model(), &QAbstractItemModel::rowsRemoved, this, &TForm1::ShowWhoseViews);
}

void TForm1::RunCommand(void (TForm1::*handler)()) {
  if (runner_.Busy()) return;  // one command at a time; this one's state is not ours to touch
  connectTarget_.Connecting = false;
  stoppedDownload_ = false;
  StatusLabel->clear();  // whatever it said was about the command before
  std::optional<TCommandEnd> end;
  const bool completed = runner_.Run([this, handler, &end] {
    try {
      (this->*handler)();
    } catch (const EIdReadTimeout&) {
      IdPOP31.DropSocket();  // a late answer would be read as the next command's
      end = TCommandEnd::TimedOut;
      throw;
    } catch (const EIdConnClosedGracefully&) {
      end = TCommandEnd::ServerClosed;
      throw;
    }
  });
  AfterCommand(completed, end);
}

// --- Connect ----------------------------------------------------------------

void TForm1::Button1Click() {
  TServerSettings settings = LoadServerSettings();
  if (settings.Host.empty()) {
    EditSettings();  // nothing to connect to yet: ask for the server first
    settings = LoadServerSettings();
    if (settings.Host.empty()) return;
  }
  if (IdPOP31.IsConnected() && session_ == settings) throw EIdAlreadyConnected(RSIdText::AlreadyConnected);
  std::optional<std::string> password = PasswordFromEnvironment();
  if (!password)
    password = dialogs_.AskPassword(this, runner_.Title(), QString::fromStdString(settings.Username));
  if (!password) return;  // cancelled: nothing is sent, the session stays

  EndSession();  // a session to another server ends first
  if (session_ && *session_ != settings) ClearMailboxViews();  // they showed another mailbox
  ApplyServerSettings(settings, IdPOP31);
  IdPOP31.Password = *password;
  connectTarget_ = TFailureContext{true, false, settings.TLS, settings.Port};
  IdPOP31.LastReply().Clear();  // so a failure can tell whether the greeting came
  SetStatus(ConnectingText(settings.Host, settings.Port, settings.TLS));
  IdPOP31.OnStatus = [this, &settings](TIdComponent&, TIdStatus status, const std::string&) {
    if (status == hsConnected) SetStatus(LoggingInText(settings.Host, settings.Port));
  };
  struct ForgetStatus {
    TIdPOP3& pop3;
    ~ForgetStatus() { pop3.OnStatus = nullptr; }
  } forget{IdPOP31};
  IdPOP31.OpenSession(-1);
  ++sessionNumber_;  // the numbers the rows know are from an earlier session
  connectTarget_.Connecting = false;
  session_ = settings;
  SetLabelText(*Label1, QStringLiteral("連線成功"));
  sessionShown_ = true;
  MarkSession(IsUnverifiedTLS(settings));
  SetStatus(WithNotice(ConnectedText(settings.Host, settings.Port, settings.TLS), OpenStore(settings, true)));
  Button1->hide();
  focusAfterCommand_ = Button2;  // the next thing to do: list the mailbox
}

void TForm1::EndSession() {
  if (!IdPOP31.IsConnected()) return;
  IdPOP31.DropSocket();
  ShowConnectionState();
}

// Lists and views of one mailbox mean nothing for another: message numbers
// would name other messages.
void TForm1::ClearMailboxViews() {
  ReleaseMessage();
  ListView1->clear();
  ListView2->clear();
  RichEdit1->clear();
  for (int row = 1; row < Grid1->RowCount(); ++row) Grid1->ClearRow(row);
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) edit->clear();
  viewTie_.Untie();
  fieldsTie_.Untie();
  gridSession_ = 0;
  ShowWhoseViews();
  RemoveUnusedTempFiles();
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
  // An empty mailbox is listed too when there is a store: it learns that
  // the messages it holds have left the server.
  if (count > 0 || (count == 0 && store_)) ListMailboxRows(count);
  if (count <= 0) ShowMessage(QStringLiteral("信箱內沒有郵件"));
}

// One row per message as its answer arrives; a message that fails keeps its
// row, with what could be read and why it failed. With a store, the rows of
// messages that have left the server follow, readable from it.
void TForm1::ListMailboxRows(int count) {
  SetStatus(ListingText(0, count));
  ReleaseMessage();  // the listing reads each header into it
  const int session = sessionNumber_;
  const auto addRow = [this, count, session](const TIdListedMessage& listed, const std::string& uniqueId) {
    ListView1->addTopLevelItem(NewMailboxItem(listed, {uniqueId, listed.Number, session, false}));
    SetStatus(ListingText(listed.Number, count));
  };
  if (store_) {
    ListThroughStore(count, addRow);
  } else {
    ListMailbox(IdPOP31, IdMessage1, count, {}, [&addRow](const TIdListedMessage& listed) { addRow(listed, {}); });
  }
  StatusLabel->clear();
}

void TForm1::Button4Click() {
  if (!store_) RequireConnection();  // without a store, nothing can be read offline
  QTreeWidgetItem* row = SelectedRowOrAsk();
  if (row == nullptr) return;
  const int position = ListView1->indexOfTopLevelItem(row) + 1;
  BeginView(position);
  bool read = false;
  try {
    read = ReadRowMessage(*row);  // a refused RETR leaves the message cleared
  } catch (...) {
    RichEdit1->clear();  // it said which message was coming; none came
    throw;
  }
  if (!read) {
    RichEdit1->clear();
    return;
  }
  FollowSelection(row);
  viewTie_.Tie(*row, ShownSubject());
  ShowWhoseViews();
  auto reader = std::make_shared<TTextPartReader>(IdMessage1);
  textPager_->Show([reader](TTextLinePiece& piece) { return reader->Next(piece); });
  for (int i = 0; i < IdMessage1.Parts.Count(); ++i) {
    if (auto* attachment = IdMessage1.Parts.ItemAs<TIdAttachment>(i)) {
      attachment->StoreInFile();  // the list offers the file for saving after the message has gone
      ShowAttachment(*attachment);
    }
  }
  RemoveUnusedTempFiles();  // the attachment the list offered before
  StatusLabel->setText(QStringLiteral("第 %1 封郵件：%2").arg(position).arg(OutsideLine(SubjectText(IdMessage1))));
}

void TForm1::BeginView(int number) {
  ListView2->clear();  // its files go with the message they came from
  ReleaseMessage();
  viewTie_.Untie();
  ShowWhoseViews();
  RichEdit1->setPlainText(QStringLiteral("正在讀取第 %1 封郵件…").arg(number));
  RemoveUnusedTempFiles();
}

void TForm1::FollowSelection(QTreeWidgetItem* row) {
  if (row == nullptr || row->isSelected()) return;
  ListView1->setCurrentItem(row);
  ListView1->scrollToItem(row);
}

void TForm1::Button5Click() {
  RequireConnection();
  Grid1->SetRowCount(kGridRows);
  for (int row = 0; row < Grid1->RowCount(); ++row) Grid1->ClearRow(row);
  gridSession_ = sessionNumber_;  // whatever it shows from now on is this session's numbering
  ShowWhoseViews();
  const int count = IdPOP31.CountMessages();
  Grid1->SetCell(1, 0, QStringLiteral("信件主題"));
  Grid1->SetCell(2, 0, QStringLiteral("寄件者"));
  Grid1->SetCell(3, 0, QStringLiteral("日期"));
  if (count <= 0) {
    ShowMessage(QStringLiteral("目前沒有新郵件!"));
    return;
  }
  // One row per message as its answer arrives (the commands go out
  // pipelined where the server allows): the grid grows as they come in.
  // With the store only the headers it lacks are asked for.
  SetStatus(ListingText(0, count));
  ReleaseMessage();  // the listing reads each header into it
  const TIdListingRow fillRow = [this, count](const TIdListedMessage& row) {
    if (row.Number >= Grid1->RowCount()) Grid1->SetRowCount(row.Number + 1);
    const TRowFields fields = RowFieldsOf(row.Header);
    Grid1->SetCell(1, row.Number, RowCaption(row, fields));
    Grid1->SetCell(2, row.Number, OutsideLine(fields.Sender.Text()));
    Grid1->SetCell(3, row.Number, QString::fromStdString(TimeOfDayText(row.Header.Date)));
    SetStatus(ListingText(row.Number, count));
  };
  if (store_) {
    ListWithStore(IdPOP31, *store_, IdMessage1, count, fillRow);
  } else {
    TIdListingOptions options;
    options.Sizes = false;
    ListMailbox(IdPOP31, IdMessage1, count, options, fillRow);
  }
  StatusLabel->clear();
}

void TForm1::Button6Click() {
  if (!store_) RequireConnection();
  QTreeWidgetItem* row = SelectedRowOrAsk();
  if (row == nullptr) return;
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) edit->clear();
  fieldsTie_.Untie();
  ShowWhoseViews();
  ReleaseMessage();
  RemoveUnusedTempFiles();
  if (!ReadRowMessage(*row)) return;
  FollowSelection(row);
  fieldsTie_.Tie(*row, ShownSubject());
  ShowWhoseViews();
  Edit1->setText(OutsideLine(SubjectText(IdMessage1)));
  Edit2->setText(OutsideLine(SenderText(IdMessage1)));
  Edit3->setText(QString::fromStdString(TimeOfDayText(IdMessage1.Date)));
}

void TForm1::down() {
  const QListWidgetItem* item = ListView2->currentItem();
  if (item == nullptr) return;
  const std::optional<QString> target = dialogs_.AskSaveFileName(
      this, LoadSaveFolder(), SafeAttachmentName(item->data(kAttachmentNameRole).toString()));
  if (!target) return;  // cancelled: nothing changes
  CopyAttachmentFile(item->data(kSavedFilePathRole).toByteArray().toStdString(), *target);
  StoreSaveFolder(QFileInfo(*target).absolutePath());
  SetLabelText(*Label2, QStringLiteral("下載"));
}

std::string TForm1::Base64Decode(const std::string& text) {
  return DecodeBig5Base64Words(text, [this] { ProcessMessages(); });
}

// --- Helpers ----------------------------------------------------------------

QTreeWidgetItem* TForm1::SelectedRowOrAsk() {
  if (QTreeWidgetItem* selected = SelectedRow()) return selected;
  ShowMessage(QStringLiteral("請先選擇一封郵件"));
  return nullptr;
}

QTreeWidgetItem* TForm1::SelectedRow() const {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

QString TForm1::ShownSubject() const {
  const QString subject = OutsideLine(SubjectText(IdMessage1));
  return subject.isEmpty() ? QStringLiteral("（無主旨）") : subject;
}

void TForm1::ShowWhoseViews() {
  const QTreeWidgetItem* selected = SelectedRow();
  const auto mark = [](QWidget& view, const TRowTie& tie, bool other, bool usable = true) {
    view.setToolTip(other ? kOtherRowTip.arg(tie.Caption()) : QString());
    view.setEnabled(!other && usable);
  };
  const bool otherText = viewTie_.ShowsOtherThan(selected);
  mark(*RichEdit1, viewTie_, otherText);
  mark(*ListView2, viewTie_, otherText, !runner_.Busy());  // a command control: a running command keeps it
  const bool otherFields = fieldsTie_.ShowsOtherThan(selected);
  for (QLineEdit* edit : {Edit1, Edit2, Edit3}) mark(*edit, fieldsTie_, otherFields);
  const bool oldGrid = gridSession_ != 0 && gridSession_ != sessionNumber_;
  Grid1->setToolTip(oldGrid ? kOldGridTip : QString());
  Grid1->setEnabled(!oldGrid);
}

void TForm1::FollowSelectionWithViews() {
  ShowWhoseViews();
  if (runner_.Busy()) return;  // the status line tells of the command
  if (ShowsOtherRows())
    SetStatus(kOtherRowNote.toStdString());
  else if (StatusLabel->text() == kOtherRowNote)
    StatusLabel->clear();
}

bool TForm1::ShowsOtherRows() const {
  const QTreeWidgetItem* selected = SelectedRow();
  return viewTie_.ShowsOtherThan(selected) || fieldsTie_.ShowsOtherThan(selected);
}

void TForm1::ShowMessage(const QString& text) { dialogs_.ShowMessage(this, runner_.Title(), text); }

// IdMessage1 is about to hold something else (another message, or the
// headers a listing reads into it): the text view stops reading from it.
void TForm1::ReleaseMessage() {
  textPager_->Release();
  IdMessage1.ClearMessage();
}

// One item per attachment: its name and the size of its decoded file.
void TForm1::ShowAttachment(const TIdAttachment& attachment) {
  const std::string name = AttachmentNameText(attachment);
  auto* item = new QListWidgetItem(AttachmentItemText(OutsideLine(name), attachment.SavedFilePath), ListView2);
  item->setData(kSavedFilePathRole, QByteArray::fromStdString(attachment.SavedFilePath));
  item->setData(kAttachmentNameRole, QString::fromStdString(name));  // as sent: the save rule makes it safe
  item->setToolTip(item->text());
}

void TForm1::RemoveUnusedTempFiles() {
  std::set<std::string> inUse;
  for (int i = 0; i < IdMessage1.Parts.Count(); ++i)
    if (const auto* attachment = IdMessage1.Parts.ItemAs<TIdAttachment>(i)) inUse.insert(attachment->SavedFilePath);
  // The text view opens each file of the message's texts only when the
  // person scrolls to it.
  for (const TShownText& text : ShownTexts(IdMessage1)) inUse.insert(text.FilePath);
  for (int i = 0; i < ListView2->count(); ++i)
    inUse.insert(ListView2->item(i)->data(kSavedFilePathRole).toByteArray().toStdString());
  for (const std::string& path : TempFiles())
    if (inUse.count(path) == 0) RemoveTempFile(path);
}

void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm1::EditSettings() {
  TServerSettings settings = LoadStoredServerSettings();
  if (!dialogs_.EditServerSettings(this, settings)) return;
  SaveServerSettings(settings);
  if (runner_.Busy() || !IdPOP31.IsConnected() || LoadServerSettings() == session_) return;
  if (dialogs_.AskYesNo(this, runner_.Title(), kReconnectQuestion)) RunCommand(&TForm1::Button1Click);
}

void TForm1::SetStatus(const std::string& utf8) { StatusLabel->setText(QString::fromStdString(utf8)); }

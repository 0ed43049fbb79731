// The window's controls: places, sizes, texts, fonts and settings.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <iterator>
#include <utility>

#include "app/FontChoice.h"
#include "app/FullTextToolTip.h"
#include "app/StringGrid.h"
#include "app/TextPager.h"
#include "app/Unit1.h"
#include "app/Unit1Geometry.h"

namespace {

template <typename Control>
Control* Place(Control* control, const char* name, const QRect& place) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(place);
  return control;
}

// Return presses a button that has the focus, as Space does.
QPushButton* MakeButton(QWidget* form, const char* name, const QRect& place, const QString& text) {
  QPushButton* button = Place(new QPushButton(text, form), name, place);
  button->setAutoDefault(true);
  return button;
}

// The first columns' widths in ListView1: the size column takes the rest,
// with room for a vertical scroll bar, so no horizontal one appears at the
// start; the user can drag every column wider or narrower.
constexpr int kSubjectColumnWidth = 135;
constexpr int kSenderColumnWidth = 100;
constexpr int kTimeColumnWidth = 125;  // "2026-12-16 07:10"
constexpr int kNarrowestColumn = 24;

QLineEdit* MakeEdit(QWidget* form, const char* name, const QRect& place) {
  return Place(new QLineEdit(QString::fromLatin1(name), form), name, place);
}

}  // namespace

void TForm1::CreateControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kCaption);
  setGeometry(kFormPlace);
  setMinimumSize(kFormPlace.size());
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  setAutoFillBackground(true);
  setFont(ChooseFont(QStringLiteral("MS Sans Serif"), 11, TFontKind::Sans));
  setWindowState(Qt::WindowMinimized);

  CreateLabelsAndLists();
  CreateButtons();
  CreateGridAndEdits();
  CreateStatusLine();
  SetTabOrder();
  ShowFocusOnLists();
}

// A list or grid shows the focus only on a current item, so an empty one
// gave no sign of having it: a frame in the highlight colour does.
void TForm1::ShowFocusOnLists() {
  const QString frame = QStringLiteral("QAbstractItemView:focus { border: 2px solid palette(highlight); }");
  for (QWidget* view : std::initializer_list<QWidget*>{ListView1, ListView2, Grid1}) view->setStyleSheet(frame);
}

void TForm1::CreateLabelsAndLists() {
  Label1 = Place(new QLabel(QStringLiteral("Label1"), this), "Label1", kLabel1Place);
  Label2 = Place(new QLabel(QStringLiteral("Label2"), this), "Label2", kLabel2Place);

  ListView1 = Place(new QTreeWidget(this), "ListView1", kListView1Place);
  ListView1->setColumnCount(4);
  ListView1->setHeaderLabels({QStringLiteral("主旨"), QStringLiteral("寄件者"), QStringLiteral("日期"),
                              QStringLiteral("大小")});
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->header()->setSectionsClickable(false);
  ListView1->header()->setSectionResizeMode(QHeaderView::Interactive);
  ListView1->header()->setStretchLastSection(true);
  ListView1->header()->setMinimumSectionSize(kNarrowestColumn);
  ListView1->setColumnWidth(0, kSubjectColumnWidth);
  ListView1->setColumnWidth(1, kSenderColumnWidth);
  ListView1->setColumnWidth(2, kTimeColumnWidth);
  ListView1->setColumnWidth(3, kNarrowestColumn);  // the stretched column never shrinks below its own width
  ListView1->setFont(ChooseFont(QStringLiteral("微軟正黑體"), 15, TFontKind::Sans));
  ShowFullTextAsToolTip(*ListView1);

  ListView2 = Place(new QListWidget(this), "ListView2", kListView2Place);
  ListView2->setViewMode(QListView::ListMode);

  RichEdit1 = Place(new QPlainTextEdit(this), "RichEdit1", kRichEdit1Place);
  RichEdit1->setPlainText(QStringLiteral("信件內容"));
  // The message is read, not edited: Tab moves on, long lines wrap, and the
  // whole text can be scrolled and selected.
  RichEdit1->setReadOnly(true);
  RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  RichEdit1->setTabChangesFocus(true);
  textPager_ = new TTextPager(RichEdit1);
  RichEdit1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  RichEdit1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  RichEdit1->setFont(ChooseFont(QStringLiteral("MS Sans Serif"), 11, TFontKind::Sans));
}

void TForm1::CreateButtons() {
  Button1 = MakeButton(this, "Button1", kButton1Place, QStringLiteral("連線"));
  Button2 = MakeButton(this, "Button2", kButton2Place, QStringLiteral("收信"));
  Button3 = MakeButton(this, "Button3", kButton3Place, QStringLiteral("Button3"));
  Button4 = MakeButton(this, "Button4", kButton4Place, QStringLiteral("查閱內容"));
  Button5 = MakeButton(this, "Button5", kButton5Place, QStringLiteral("更新"));
}

void TForm1::CreateGridAndEdits() {
  Grid1 = Place(new TStringGrid(kGridColumns, kGridRows, this), "Grid1", kGrid1Place);
  Grid1->setFont(ChooseFont(QStringLiteral("新細明體"), 11, TFontKind::Serif));
  Grid1->setTabKeyNavigation(false);  // Tab leaves the grid instead of walking its 25 cells
  Button6 = MakeButton(this, "Button6", kButton6Place, QStringLiteral("Button6"));
  Edit1 = MakeEdit(this, "Edit1", kEdit1Place);
  Edit2 = MakeEdit(this, "Edit2", kEdit2Place);
  Edit3 = MakeEdit(this, "Edit3", kEdit3Place);

  // Not one of the window's original controls: a small button in a free
  // corner that edits the server settings.
  SettingsButton = Place(new QToolButton(this), "SettingsButton", kSettingsButtonPlace);
  SettingsButton->setText(QStringLiteral("設定"));
  SettingsButton->setToolTip(QStringLiteral("伺服器設定"));
  SettingsButton->setFocusPolicy(Qt::StrongFocus);
}

// Not one of the window's original controls either: a line along the bottom
// for the progress of a download and for a stopped command.
void TForm1::CreateStatusLine() {
  StatusLabel = Place(new QLabel(this), "StatusLabel", kStatusLabelPlace);
}

// Tab visits every control that takes input, in the order of creation, the
// settings button last.
void TForm1::SetTabOrder() {
  QWidget* const order[] = {ListView1, ListView2, RichEdit1, Button1, Button2, Button3, Button4,
                            Button5,   Grid1,     Button6,   Edit1,   Edit2,   Edit3,   SettingsButton};
  for (std::size_t i = 1; i < std::size(order); ++i)
    setTabOrder(order[i - 1], order[i]);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ListView1->resize(ListView1Width(width()), ListView1->height());
  const std::pair<QWidget*, QRect> besideList[] = {
      {Button1, kButton1Place}, {Button3, kButton3Place}, {SettingsButton, kSettingsButtonPlace}};
  for (const auto& [control, place] : besideList) control->setGeometry(RightAnchoredPlace(place, width()));
  StatusLabel->setGeometry(StatusLabelPlace(width(), height()));
}

// Placed once, before it first shows: the form's place where it fits on the
// screen it opens on, else moved onto it (app/Unit1Geometry.h).
void TForm1::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    PlaceOnItsScreen();
  }
  QWidget::showEvent(event);
}

void TForm1::PlaceOnItsScreen() {
  const QScreen* where = screen();
  if (where == nullptr) return;
  QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                 frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
  if (frame.isNull()) frame = QMargins(kAssumedFrameSide, kAssumedFrameTop, kAssumedFrameSide, kAssumedFrameSide);
  const QRect outer = geometry().marginsAdded(frame);
  const QRect placed = PlaceOnScreen(outer, where->availableGeometry());
  if (placed != outer) move(placed.topLeft());
}

// The window's controls: places, sizes, texts, fonts and settings.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "app/FontChoice.h"
#include "app/StringGrid.h"
#include "app/Unit1.h"
#include "app/Unit1Geometry.h"

namespace {

template <typename Control>
Control* Place(Control* control, const char* name, const QRect& place) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(place);
  return control;
}

QPushButton* MakeButton(QWidget* form, const char* name, const QRect& place, const QString& text) {
  return Place(new QPushButton(text, form), name, place);
}

QLineEdit* MakeEdit(QWidget* form, const char* name, const QRect& place) {
  return Place(new QLineEdit(QString::fromLatin1(name), form), name, place);
}

}  // namespace

void TForm1::CreateControls() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kCaption);
  setGeometry(kFormPlace);
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  setAutoFillBackground(true);
  setFont(ChooseFont(QStringLiteral("MS Sans Serif"), 11, TFontKind::Sans));
  setWindowState(Qt::WindowMinimized);

  CreateLabelsAndLists();
  CreateButtons();
  CreateGridAndEdits();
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
  ListView1->header()->setSectionResizeMode(QHeaderView::Stretch);
  ListView1->setFont(ChooseFont(QStringLiteral("微軟正黑體"), 15, TFontKind::Sans));

  ListView2 = Place(new QListWidget(this), "ListView2", kListView2Place);
  ListView2->setViewMode(QListView::ListMode);

  RichEdit1 = Place(new QPlainTextEdit(this), "RichEdit1", kRichEdit1Place);
  RichEdit1->setPlainText(QStringLiteral("信件內容"));
  RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
  RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
  Button6 = MakeButton(this, "Button6", kButton6Place, QStringLiteral("Button6"));
  Edit1 = MakeEdit(this, "Edit1", kEdit1Place);
  Edit2 = MakeEdit(this, "Edit2", kEdit2Place);
  Edit3 = MakeEdit(this, "Edit3", kEdit3Place);

  // Not one of the window's original controls: a small button in a free
  // corner that edits the server settings.
  SettingsButton = Place(new QToolButton(this), "SettingsButton", kSettingsButtonPlace);
  SettingsButton->setText(QStringLiteral("設定"));
  SettingsButton->setToolTip(QStringLiteral("伺服器設定"));
}

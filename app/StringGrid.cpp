/*
 * Wraps a QTableWidget with column-first addressing and a fixed first row and first column. ItemAt
 * makes items on demand, so reading an untouched cell gives an empty text without creating one.
 * StyleFixedCells gives the fixed cells the button look and leaves them unselectable, and it runs
 * again for each row SetRowCount adds.
 */
#include "app/StringGrid.h"

#include <QHeaderView>

namespace {
constexpr int kDefaultColumnWidth = 64;
constexpr int kDefaultRowHeight = 24;
}  // namespace

// QTableWidget takes rows before columns, the reverse of this constructor.
TStringGrid::TStringGrid(int columns, int rows, QWidget* parent) : QTableWidget(rows, columns, parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
  verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  StyleFixedCells(0);
}

void TStringGrid::SetRowCount(int rows) {
  const int oldRows = rowCount();
  setRowCount(rows);
  // Only the added rows need styling, and shrinking just drops rows. Growing from 5 to 8 styles
  // the first cells of rows 5 to 7.
  if (rows > oldRows) StyleFixedCells(oldRows);
}

QString TStringGrid::Cell(int column, int row) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->text() : QString();
}

// The tooltip shows a text the column is too narrow for.
void TStringGrid::SetCell(int column, int row, const QString& text) {
  QTableWidgetItem* cell = ItemAt(column, row);
  cell->setText(text);
  cell->setToolTip(text);
}

void TStringGrid::ClearRow(int row) {
  for (int column = 0; column < columnCount(); ++column) SetCell(column, row, QString());
}

// Fixed cells look like buttons and cannot be selected.
void TStringGrid::StyleFixedCells(int firstRow) {
  const auto fixedLook = [this](QTableWidgetItem* cell) {
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setBackground(palette().button());
  };
  if (firstRow == 0)
    for (int column = 0; column < columnCount(); ++column) fixedLook(ItemAt(column, 0));
  // Starting at row 1 keeps the corner cell, already styled with the first row, from being done
  // twice.
  for (int row = std::max(firstRow, 1); row < rowCount(); ++row) fixedLook(ItemAt(0, row));
}

QTableWidgetItem* TStringGrid::ItemAt(int column, int row) {
  QTableWidgetItem* cell = item(row, column);
  if (!cell) {
    cell = new QTableWidgetItem;
    setItem(row, column, cell);
  }
  return cell;
}

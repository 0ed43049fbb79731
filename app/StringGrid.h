#pragma once
// A string grid: a table of texts whose first row and first column are fixed
// (drawn like headers, never selected). Cells are addressed column first, as
// in Cells[column][row].
#include <QString>
#include <QTableWidget>

class TStringGrid : public QTableWidget {
public:
  TStringGrid(int columns, int rows, QWidget* parent = nullptr);

  int RowCount() const { return rowCount(); }
  // Changes the number of rows; new rows start empty, with a fixed first cell.
  void SetRowCount(int rows);
  QString Cell(int column, int row) const;
  void SetCell(int column, int row, const QString& text);
  // Empties every cell of the row.
  void ClearRow(int row);

private:
  void StyleFixedCells(int firstRow);
  QTableWidgetItem* ItemAt(int column, int row);
};

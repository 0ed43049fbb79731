#include "app/FullTextToolTip.h"

#include <QTreeWidget>

namespace {

// Setting a tooltip changes the item again; equal texts end that at once.
void CopyTextsToToolTips(const QTreeWidget& view, QTreeWidgetItem* item) {
  if (item == nullptr) return;
  for (int column = 0; column < view.columnCount(); ++column)
    if (item->toolTip(column) != item->text(column)) item->setToolTip(column, item->text(column));
}

}  // namespace

void ShowFullTextAsToolTip(QTreeWidget& view) {
  QObject::connect(&view, &QTreeWidget::itemChanged, &view,
                   [&view](QTreeWidgetItem* item, int) { CopyTextsToToolTips(view, item); });
  QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, &view,
                   [&view](const QModelIndex& parent, int first, int last) {
                     if (parent.isValid()) return;
                     for (int row = first; row <= last; ++row) CopyTextsToToolTips(view, view.topLevelItem(row));
                   });
}

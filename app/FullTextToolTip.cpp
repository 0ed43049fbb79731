/*
 * Keeps the tooltip of each tree cell equal to its text, copying the texts whenever an item
 * changes or top-level rows are inserted.
 */
#include "app/FullTextToolTip.h"

#include <QTreeWidget>

// Setting a tooltip changes the item again; equal texts end that at once.
void CopyTextsToToolTips(QTreeWidgetItem& item) {
  for (int column = 0; column < item.columnCount(); ++column)
    if (item.toolTip(column) != item.text(column)) item.setToolTip(column, item.text(column));
}

void ShowFullTextAsToolTip(QTreeWidget& view) {
  QObject::connect(&view, &QTreeWidget::itemChanged, &view,
                   [](QTreeWidgetItem* item, int) {
                     if (item != nullptr) CopyTextsToToolTips(*item);
                   });
  // Inserting rows emits no itemChanged, so rows added to the view are copied here; the view is
  // the context object, so the connection and its captured &view end with it, and rows under a
  // parent are skipped.
  QObject::connect(view.model(), &QAbstractItemModel::rowsInserted, &view,
                   [&view](const QModelIndex& parent, int first, int last) {
                     if (parent.isValid()) return;
                     for (int row = first; row <= last; ++row)
                       if (QTreeWidgetItem* item = view.topLevelItem(row)) CopyTextsToToolTips(*item);
                   });
}

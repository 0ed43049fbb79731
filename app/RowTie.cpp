/*
 * Remembers the row a shown message was read for as a copy of its TMailboxRow, not as a pointer to
 * the item, and compares that copy with the selected item through SameMessage.
 */
#include "app/RowTie.h"

#include <utility>

void TRowTie::Tie(const QTreeWidgetItem& row, QString caption) {
  row_ = MailboxRowOf(row);
  caption_ = std::move(caption);
}

bool TRowTie::ShowsOtherThan(const QTreeWidgetItem* selected) const {
  // With nothing tied, the view shows no message, so it shows nothing other than the selection.
  if (!row_) return false;
  return selected == nullptr || !SameMessage(*row_, MailboxRowOf(*selected));
}

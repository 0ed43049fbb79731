#pragma once
// Narrow columns cut long texts; the tooltip shows them whole.
class QTreeWidget;
class QTreeWidgetItem;

// From now on every cell of view has its full text as its tooltip, however
// and whenever the cell gets its text.
void ShowFullTextAsToolTip(QTreeWidget& view);

// The cells of item get their texts as tooltips now. For an item not yet in
// a view this costs no signal: many rows made this way go into the view with
// nothing left to copy.
void CopyTextsToToolTips(QTreeWidgetItem& item);

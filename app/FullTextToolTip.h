#pragma once
// Narrow columns cut long texts; the tooltip shows them whole.
class QTreeWidget;

// From now on every cell of view has its full text as its tooltip, however
// and whenever the cell gets its text.
void ShowFullTextAsToolTip(QTreeWidget& view);

#pragma once
// What the window shows of one message (its text and attachments, its
// fields in the edit boxes) belongs to the row of the mailbox list it was
// read for, and is current only while that row is the one selected. The row
// is known by what names its message (app/MailboxRow.h), not by its place,
// so a listing that moves the message to another row moves the tie with it,
// and one that gives the place to another message does not.
#include <QString>
#include <optional>

#include "app/MailboxRow.h"

class QTreeWidgetItem;

class TRowTie {
public:
  // The view now shows the message of row; caption names it to the person.
  void Tie(const QTreeWidgetItem& row, QString caption);
  // The view shows no message (empty, or one on its way).
  void Untie() { row_.reset(); }
  // Whether the view shows a message other than that of selected (nullptr:
  // no row is selected, so any message shown is not the selected one's).
  bool ShowsOtherThan(const QTreeWidgetItem* selected) const;
  const QString& Caption() const { return caption_; }

private:
  std::optional<TMailboxRow> row_;
  QString caption_;
};

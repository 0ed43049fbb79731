/*
 * Builds and reads the items of the mailbox list. The visible texts of a listed message go into
 * the subject, sender, date and size columns. What the row stands for (unique id, number, session,
 * gone flag) is kept as item data under user roles of the subject column, and the exact size sits
 * under its own role in the size column, so kSizeRole can reuse Qt::UserRole. SetMailboxRow reads
 * back what it stored before, so the gone mark follows changes of the flag only.
 */
#include "app/MailboxRow.h"

#include <QTreeWidgetItem>
#include <algorithm>

#include "app/FullTextToolTip.h"
#include "app/MessageFields.h"
#include "app/OutsideText.h"
#include "app/common/DisplayText.h"
#include "app/common/MessageDisplay.h"
#include "message/IdMessage.h"
#include "pop3/IdPOP3Listing.h"

namespace {

enum TColumn { kSubjectColumn = 0, kSenderColumn = 1, kDateColumn = 2, kSizeColumn = 3 };

// Kept in the subject column: the message the row stands for.
constexpr int kUniqueIdRole = Qt::UserRole;
constexpr int kNumberRole = Qt::UserRole + 1;
constexpr int kSessionRole = Qt::UserRole + 2;
constexpr int kGoneRole = Qt::UserRole + 3;
// Kept in the size column: the exact size in octets.
constexpr int kSizeRole = Qt::UserRole;

}  // namespace

QString RowCaption(const TIdListedMessage& listed, const TRowFields& fields) {
  const QString subject = OutsideLine(fields.Subject);
  if (listed.Error.empty()) return subject;
  // The server's error text is made displayable and trimmed, so a trailing CR LF does not end up
  // inside the parentheses; with an empty subject the reason stands alone, with no leading space.
  const QString reason =
      QStringLiteral("（讀取失敗：%1）").arg(OutsideLine(ServerTextToUtf8(listed.Error)).trimmed());
  return subject.isEmpty() ? reason : subject + QLatin1Char(' ') + reason;
}

QTreeWidgetItem* NewMailboxItem(const TIdListedMessage& listed, const TMailboxRow& row) {
  auto* item = new QTreeWidgetItem;
  const TRowFields fields = RowFieldsOf(listed.Header);
  item->setText(kSubjectColumn, RowCaption(listed, fields));
  item->setText(kSenderColumn, OutsideLine(fields.Sender.Text()));
  item->setText(kDateColumn, QString::fromStdString(DateTimeText(listed.Header.Date)));
  SetListedSize(*item, listed.Size);
  SetMailboxRow(*item, row);
  CopyTextsToToolTips(*item);  // before the list has it: no change for it to follow
  return item;
}

bool SameMessage(const TMailboxRow& a, const TMailboxRow& b) {
  // The unique id decides only when both rows have one. Otherwise both numbers and both sessions
  // must be nonzero and equal: with no ids, session 3 and number 5 on both rows match, while a
  // stored row (session 0) matches no listed row.
  if (!a.UniqueId.empty() && !b.UniqueId.empty()) return a.UniqueId == b.UniqueId;
  return a.Session != 0 && a.Number != 0 && a.Session == b.Session && a.Number == b.Number;
}

TMailboxRow MailboxRowOf(const QTreeWidgetItem& item) {
  TMailboxRow row;
  // Missing data reads as an empty id, 0 and false, so an item never given a row reads as a row
  // that names no message.
  row.UniqueId = item.data(kSubjectColumn, kUniqueIdRole).toByteArray().toStdString();
  row.Number = item.data(kSubjectColumn, kNumberRole).toInt();
  row.Session = item.data(kSubjectColumn, kSessionRole).toInt();
  row.Gone = item.data(kSubjectColumn, kGoneRole).toBool();
  return row;
}

void SetMailboxRow(QTreeWidgetItem& item, const TMailboxRow& row) {
  const QString caption = item.text(kSubjectColumn);
  // The stored flag is compared before the new one is written below, so the mark is added or
  // removed only when the flag changes; calling this twice with the same gone row does not add the
  // mark twice.
  if (row.Gone && !MailboxRowOf(item).Gone)
    item.setText(kSubjectColumn, caption + kGoneMark);
  else if (!row.Gone && MailboxRowOf(item).Gone)
    item.setText(kSubjectColumn, caption.chopped(kGoneMark.size()));
  item.setData(kSubjectColumn, kUniqueIdRole, QByteArray::fromStdString(row.UniqueId));
  item.setData(kSubjectColumn, kNumberRole, row.Number);
  item.setData(kSubjectColumn, kSessionRole, row.Session);
  item.setData(kSubjectColumn, kGoneRole, row.Gone);
}

// A stored -1 (no size from the server) becomes 0 here, while ExactSize keeps the -1.
std::int64_t ListedSize(const QTreeWidgetItem& item) { return std::max<std::int64_t>(ExactSize(item), 0); }

std::int64_t ExactSize(const QTreeWidgetItem& item) { return item.data(kSizeColumn, kSizeRole).toLongLong(); }

void SetListedSize(QTreeWidgetItem& item, int size) {
  // The text is rounded by SizeText while the role keeps the octets, so ExactSize returns the
  // exact number and not the shown text.
  item.setText(kSizeColumn, QString::fromStdString(SizeText(size)));
  item.setData(kSizeColumn, kSizeRole, size);
}

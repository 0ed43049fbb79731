#pragma once
// A row of the window's mailbox list (ListView1): the texts every listing
// shows for a message, and which message the row stands for.
//
// A message number names a message for one session only: another client may
// delete mail in between, and the server numbers the rest anew at the next
// login. So a row keeps the number together with the session whose listing
// gave it, and, where the server gave one, the message's unique id, which
// names it in every session and in the local store.
#include <QString>
#include <cstdint>
#include <string>

class QTreeWidgetItem;
struct TIdListedMessage;
struct TRowFields;

// The end of the caption of a row whose message is no longer on the server.
inline const QString kGoneMark = QStringLiteral(" （已不在伺服器上）");

struct TMailboxRow {
  std::string UniqueId;  // empty: the server gave none
  int Number = 0;        // the message's number in session Session; 0: none
  int Session = 0;       // the session whose listing gave Number; 0: none (a row from the store)
  bool Gone = false;     // no longer on the server; only its stored copy is left

  // The number, when it still names the row's message in session current.
  int NumberIn(int current) const { return Session == current && current != 0 ? Number : 0; }
};

// Whether two rows stand for the same message: by the unique id when both
// have one; else by the number, when both have it from the same session.
// Two rows without either name no message in common.
bool SameMessage(const TMailboxRow& a, const TMailboxRow& b);

// The caption of a listed message: its subject (fields, RowFieldsOf of its
// header); for a message that failed, what could be read of the subject,
// then why it failed.
QString RowCaption(const TIdListedMessage& listed, const TRowFields& fields);

// A new item (in no list yet) with the texts of a listed message (subject,
// sender, date, size), standing for row.
QTreeWidgetItem* NewMailboxItem(const TIdListedMessage& listed, const TMailboxRow& row);

// What an item stands for, and its exact size from the listing (0: unknown).
TMailboxRow MailboxRowOf(const QTreeWidgetItem& item);
// The caption of a row gone from the server ends in a mark that says so.
void SetMailboxRow(QTreeWidgetItem& item, const TMailboxRow& row);
std::int64_t ListedSize(const QTreeWidgetItem& item);
// The exact size as the row's listing (or a later LIST) gave it; -1 when
// the server gave none.
std::int64_t ExactSize(const QTreeWidgetItem& item);
// The size the server gives the row's message now (LIST), shown too.
void SetListedSize(QTreeWidgetItem& item, int size);

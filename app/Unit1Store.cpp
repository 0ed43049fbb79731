// The window and the local store of the mailbox it shows: the rows it gives
// before any connect, and reading a row's message by the message's unique id,
// from the store or from the server, whatever number the server gives it now.
#include <QTreeWidget>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/MailboxRow.h"
#include "app/StatusText.h"
#include "app/Unit1.h"
#include "message/IdMessage.h"
#include "store/IdMailStore.h"
#include "store/IdMessageFile.h"
#include "store/IdStoredFetch.h"
#include "store/IdStoredListing.h"

namespace {

TIdStoreAccount AccountOf(const TServerSettings& settings) {
  return {settings.Host, settings.Port, settings.Username};
}

}  // namespace

// A store that fails to be read is no reason for the window not to start:
// the list stays empty and the status line says why.
void TForm1::ShowStoredMailbox() {
  const TServerSettings settings = LoadServerSettings();
  if (settings.Host.empty()) return;
  const std::string notice = OpenStore(settings, false);
  if (!store_) {
    SetStatus(notice);
    return;
  }
  try {
    AddStoredRows(false);
  } catch (const std::exception& e) {
    ListView1->clear();
    store_.reset();
    SetStatus(StoreUnusableText(e.what()));
    return;
  }
  session_ = settings;  // the mailbox the list shows, for a connect to another to clear it
  const int rows = ListView1->topLevelItemCount();
  SetStatus(WithNotice(rows > 0 ? StoredMailboxText(rows) : std::string(), notice));
}

std::string TForm1::OpenStore(const TServerSettings& settings, bool make) {
  store_.reset();
  const TStoreSettings use = LoadStoreSettings();
  const TIdStoreAccount account = AccountOf(settings);
  if (!use.Use || (!make && !TIdMailStore::Exists(use.Root, account))) return {};
  try {
    store_ = std::make_unique<TIdMailStore>(use.Root, account);
  } catch (const std::exception& e) {
    return StoreUnusableText(e.what());
  }
  return store_->Notices().empty() ? std::string() : StoreSetAsideText();
}

// The rows listed before the connection went are the server's numbering of
// a session that is over; the store's rows name every message by its id and
// include those rows, since the listing recorded them.
void TForm1::ListThroughStore(int count, const TIdStoredListingRow& addRow) {
  try {
    if (ListWithStore(IdPOP31, *store_, IdMessage1, count, addRow).UniqueIds) AddStoredRows(true);
  } catch (...) {
    if (IdPOP31.IsConnected()) throw;
    ListView1->clear();
    try {
      AddStoredRows(false);
    } catch (...) {
      // The listing's own failure is the one to report.
    }
    throw;
  }
}

// All rows go in at once: the list lays itself out once, not per row. The
// gone rows after a listing are known not to be on the server in this
// session; the rows at start-up are known in none.
void TForm1::AddStoredRows(bool goneOnly) {
  const int session = goneOnly ? sessionNumber_ : 0;
  TIdMessage header;  // IdMessage1 may hold the message on view
  QList<QTreeWidgetItem*> items;
  int position = ListView1->topLevelItemCount();
  try {
    store_->Index().ForEachInListOrder([&](const TIdStoredMessage& stored) {
      if (goneOnly && !stored.Gone) return;
      items.append(
          NewMailboxItem(StoredRow(++position, stored, header), {stored.UniqueId, 0, session, stored.Gone}));
    });
  } catch (...) {
    qDeleteAll(items);  // in no list yet
    throw;
  }
  ListView1->addTopLevelItems(items);
}

bool TForm1::ReadRowMessage(QTreeWidgetItem& item) {
  const TMailboxRow row = MailboxRowOf(item);
  const bool stored = store_ && !row.UniqueId.empty();
  if (stored) {
    if (const std::string path = StoredFile(item); !path.empty()) {
      ReadMessageFile(path, IdMessage1);
      return true;
    }
  }
  if (store_ && !IdPOP31.IsConnected()) {
    ShowMessage(kNotStoredOffline);
    return false;
  }
  RequireConnection();
  const int number = CurrentNumber(item);
  if (number == 0) {
    ShowMessage(stored ? kGoneNotStored : kListOutOfDate);
    return false;
  }
  const std::int64_t size = ListedSize(item);
  if (stored) {
    std::string path;
    WithProgress(size, [this, number, &path] { path = StoredCopy(IdPOP31, *store_, number); });
    if (!path.empty()) {
      ReadMessageFile(path, IdMessage1);
      return true;
    }
  }
  FetchWithProgress(number, ExactSize(item));  // a message the store cannot name
  return true;
}

// Connected, a stored copy is used only when the server does not list the
// message now with another size (then it is another message under that id,
// and StoredCopy fetches it); a row from an earlier connect is renumbered
// first, which gives every row its size now. A connection that goes while
// asking leaves the stored copy to read, as offline.
std::string TForm1::StoredFile(QTreeWidgetItem& item) {
  const std::optional<TIdStoredMessage> stored = store_->Index().Find(MailboxRowOf(item).UniqueId);
  if (!stored) return {};
  int number = 0;
  try {
    if (IdPOP31.IsConnected()) number = CurrentNumber(item);
  } catch (...) {
    if (IdPOP31.IsConnected()) throw;
  }
  const std::int64_t size = ExactSize(item);
  if (number != 0 && size >= 0 && size != stored->Size) return {};
  return store_->MessageFile(*stored);
}

int TForm1::CurrentNumber(QTreeWidgetItem& item) {
  const TMailboxRow row = MailboxRowOf(item);
  if (const int number = row.NumberIn(sessionNumber_); number != 0 || row.Session == sessionNumber_) return number;
  if (row.UniqueId.empty() || !RenumberRows()) return 0;
  return MailboxRowOf(item).NumberIn(sessionNumber_);
}

// With a store, the ids are looked up in its listed ids; without one (it
// could not be opened on this connect), the answer is held for the moment.
bool TForm1::RenumberRows() {
  const int count = IdPOP31.CountMessages();
  std::function<int(const std::string&)> numberOf;
  std::unordered_map<std::string, int> numbers;
  TIdMailboxIds mailbox;
  if (store_) {
    mailbox = ReadMailboxIds(IdPOP31, *store_, count);
    if (!mailbox.UniqueIds) return false;
    MarkPresent(*store_, mailbox);
    numberOf = [this](const std::string& id) { return store_->Index().Listed().NumberOf(id); };
  } else {
    TIdUniqueIdCollector ids;
    mailbox = ReadMailboxIds(IdPOP31, count, [&ids](int number, std::string_view id) { ids.Add(number, id); });
    if (!mailbox.UniqueIds) return false;
    for (auto& [number, id] : ids.Take()) numbers.emplace(std::move(id), number);
    numberOf = [&numbers](const std::string& id) {
      const auto found = numbers.find(id);
      return found == numbers.end() ? 0 : found->second;
    };
  }
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem& item = *ListView1->topLevelItem(i);
    TMailboxRow row = MailboxRowOf(item);
    if (row.UniqueId.empty()) continue;
    row.Number = numberOf(row.UniqueId);
    row.Session = sessionNumber_;
    row.Gone = row.Number == 0;
    SetMailboxRow(item, row);
    if (row.Number != 0) SetListedSize(item, mailbox.Sizes.Size(row.Number));
  }
  return true;
}

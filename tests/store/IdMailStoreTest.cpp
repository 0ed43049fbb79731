// The store's files: where an account's store lives and with which modes,
// Maildir files that appear whole or not at all, an index that cannot be
// trusted set aside and started anew, and two users of one store at once.
#include "store/IdMailStore.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <thread>

#include "cli/CliTestFiles.h"
#include "message/IdMessage.h"
#include "store/IdSqlite.h"

namespace {

namespace fs = std::filesystem;

// The account every test here uses unless it needs another; it differs from the account in the
// first test, which is why Exists reports false for it there.
const TIdStoreAccount kAccount{"pop.example.org", 110, "alice"};

// Keeps only the permission bits (st_mode & 0777) and drops the file-type bits, so a directory
// with owner-only access compares equal to 0700. If stat fails the failure is reported and the
// zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(0, stat(path.c_str(), &info)) << path;
  return info.st_mode & 0777;
}

// Gives bare file names, not paths, in directory_iterator order, which is unspecified; callers
// compare counts, emptiness or a single name.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

// An account whose host and user hold ".." and "/" must still get a folder directly under the root
// with no slash in its name. Every folder must be 0700 and the index 0600.
TEST(MailStore, FoldersArePrivateAndNamedWithoutTheAccountsSlashes) {
  TTempDir root;
  const TIdStoreAccount hostile{"../../etc", 110, "a/b/../.."};
  TIdMailStore store(root.Path(), hostile);
  EXPECT_EQ(root.Path(), fs::path(store.Dir()).parent_path().string());
  EXPECT_EQ(std::string::npos, fs::path(store.Dir()).filename().string().find('/'));
  for (const std::string& dir : {store.Dir(), store.Dir() + "/Maildir", store.Dir() + "/Maildir/cur",
                                 store.Dir() + "/Maildir/new", store.Dir() + "/Maildir/tmp"})
    EXPECT_EQ(0700u, ModeOf(dir)) << dir;
  EXPECT_EQ(0600u, ModeOf(store.Dir() + "/index.sqlite"));
  // Exists finds the folder made for the same account and nothing for another account under the
  // same root.
  EXPECT_TRUE(TIdMailStore::Exists(root.Path(), hostile));
  EXPECT_FALSE(TIdMailStore::Exists(root.Path(), kAccount));
}

TEST(MailStore, EachAccountHasItsOwnFolder) {
  // Each entry differs from the first in one field only. "a_ice" and "a/ice" must also get
  // different names, so whatever a slash becomes in a name cannot collide with a user that already
  // has that character.
  const TIdStoreAccount accounts[] = {
      {"pop.example.org", 110, "alice"}, {"pop.example.org", 995, "alice"}, {"pop.example.org", 110, "bob"},
      {"pop.example.net", 110, "alice"}, {"pop.example.org", 110, "a_ice"}, {"pop.example.org", 110, "a/ice"},
  };
  std::set<std::string> names;
  for (const TIdStoreAccount& account : accounts) names.insert(TIdMailStore::AccountFolderName(account));
  // The set merges equal names, so its size matches the account count only if every name is
  // distinct.
  EXPECT_EQ(std::size(accounts), names.size());
}

TEST(MailStore, DefaultRootFollowsXdgCacheHome) {
  // The variable is process-wide, so its old value is saved here and restored or unset at the end,
  // keeping other tests unaffected.
  const char* saved = std::getenv("XDG_CACHE_HOME");
  const std::string savedText = saved != nullptr ? saved : "";
  setenv("XDG_CACHE_HOME", "/var/cache-of-alice", 1);
  EXPECT_EQ("/var/cache-of-alice/mailreader", TIdMailStore::DefaultRoot());
  // A relative XDG_CACHE_HOME is not used; the root falls back to $HOME/.cache.
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  EXPECT_EQ(std::string(std::getenv("HOME")) + "/.cache/mailreader", TIdMailStore::DefaultRoot());
  if (saved != nullptr)
    setenv("XDG_CACHE_HOME", savedText.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
}

TEST(Maildir, AFileAppearsInCurOnlyWhenCommitted) {
  TTempDir root;
  TIdMaildir maildir(root.Path() + "/Maildir");
  {
    // Until Commit the bytes live only in tmp/. Leaving the block without Commit removes the file,
    // so a cut message never reaches cur/.
    TIdMaildirFile cut(maildir);
    cut.Write("From: a@example.org\r\n\r\nhalf a mess");
    EXPECT_EQ(1u, Entries(maildir.Dir() + "/tmp").size());
    EXPECT_TRUE(Entries(maildir.Dir() + "/cur").empty());
  }  // given up: nothing stays
  EXPECT_TRUE(Entries(maildir.Dir() + "/tmp").empty());
  EXPECT_TRUE(Entries(maildir.Dir() + "/cur").empty());

  TIdMaildirFile whole(maildir);
  whole.Write("From: a@example.org\r\n\r\nwhole\r\n");
  // Commit moves the file from tmp/ to cur/ and returns the name it got there.
  const std::string name = whole.Commit();
  EXPECT_EQ(std::vector<std::string>{name}, Entries(maildir.Dir() + "/cur"));
  EXPECT_TRUE(Entries(maildir.Dir() + "/tmp").empty());
  EXPECT_EQ(0600u, ModeOf(maildir.Dir() + "/cur/" + name));
  EXPECT_EQ(maildir.Dir() + "/cur/" + name, maildir.Find(name));
  // A reader that marked it seen renamed it; the unique part still finds it.
  fs::rename(maildir.Dir() + "/cur/" + name, maildir.Dir() + "/cur/" + name + "S");
  EXPECT_EQ(maildir.Dir() + "/cur/" + name + "S", maildir.Find(name));
  // Empty names, names with "..", absolute paths and names with a slash all find nothing.
  for (const char* hostile : {"", "../index.sqlite", "..", "/etc/passwd", "a/b"}) EXPECT_EQ("", maildir.Find(hostile));
}

// Binary mode, so the bytes land in the file unchanged.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Makes an SQLite file that is valid but not this program's index.
void MakeDatabase(const std::string& path, const char* sql) {
  // Removing the file first makes TIdSqlite create a new database rather than open the store's
  // index.
  fs::remove(path);
  TIdSqlite db(path);
  db.Execute(sql);
}

TEST(MailStore, AnIndexThatCannotBeTrustedIsSetAsideAndStartedAnew) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> spoil;
  };
  const Case cases[] = {
      {"garbage", [](const std::string& path) { WriteFile(path, std::string(5000, '\x5a')); }},
      {"a damaged header", [](const std::string& path) {
         // The 16-character SQLite header text with its NUL (hence the explicit length), followed
         // by 0xff bytes filling the rest of a 4096-byte page.
         WriteFile(path, std::string("SQLite format 3\0", 16) + std::string(4080, '\xff'));
       }},
      {"another program's", [](const std::string& path) { MakeDatabase(path, "CREATE TABLE notes(x)"); }},
      {"a newer version", [](const std::string& path) { MakeDatabase(path, "PRAGMA user_version=7"); }},
      {"a later version of this program's", [](const std::string& path) {
         // The right application id with a schema version one past what this code knows.
         MakeDatabase(path, ("PRAGMA application_id=" + std::to_string(TIdStoreIndex::kApplicationId) +
                             "; PRAGMA user_version=" + std::to_string(TIdStoreIndex::kSchemaVersion + 1))
                                .c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir root;
    std::string dir;
    {
      // The store is closed at the end of this block, so the index file can be spoiled while
      // nothing holds it open.
      TIdMailStore store(root.Path(), kAccount);
      store.Index().PutHeader("uid-1", 100, 1, "Subject: kept?\r\n", "Subject: kept?\r\n");
      dir = store.Dir();
    }
    // The WAL and shared-memory side files are removed, so the spoiled main file is all the reopen
    // has to judge.
    fs::remove(dir + "/index.sqlite-wal");
    fs::remove(dir + "/index.sqlite-shm");
    c.spoil(dir + "/index.sqlite");
    TIdMailStore store(root.Path(), kAccount);
    // Exactly one notice, naming where the old index went. The new index starts empty and takes
    // writes.
    ASSERT_EQ(1u, store.Notices().size());
    EXPECT_NE(std::string::npos, store.Notices()[0].find("index.sqlite.set-aside-")) << store.Notices()[0];
    EXPECT_TRUE(store.Index().ByUniqueId().empty());
    store.Index().PutHeader("uid-2", 200, 1, "Subject: new\r\n", "Subject: new\r\n");
    EXPECT_EQ(1u, store.Index().ByUniqueId().size());
    int setAside = 0;
    // Each name containing "set-aside" adds 1, since the bool converts to 0 or 1.
    for (const std::string& name : Entries(dir)) setAside += name.find("set-aside") != std::string::npos;
    EXPECT_GE(setAside, 1);
  }
}

TEST(MailStore, AStoreReopenedKeepsWhatItHeldAndTellsNothing) {
  TTempDir root;
  { TIdMailStore(root.Path(), kAccount).Index().PutHeader("uid-1", 100, 1, "H: 1\r\n", "Subject: one\r\n"); }
  TIdMailStore store(root.Path(), kAccount);
  EXPECT_TRUE(store.Notices().empty());
  const auto found = store.Index().Find("uid-1");
  ASSERT_TRUE(found);
  EXPECT_EQ(100, found->Size);
  EXPECT_EQ("H: 1\r\n", store.Index().Header("uid-1"));
  TIdMessage message;
  // The subject comes from the row header, not from the stored header "H: 1".
  ApplyRowHeader(found->RowHeader, message);
  EXPECT_EQ("one", message.Subject);
}

// The index as the version before this one made it: no row fields, row
// lines without Content-Type.
const char* const kVersion1Schema =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE messages(uidl TEXT PRIMARY KEY NOT NULL, size INTEGER NOT NULL, number INTEGER NOT NULL,"
    " gone INTEGER NOT NULL DEFAULT 0, header BLOB NOT NULL, row_header BLOB NOT NULL,"
    " file TEXT NOT NULL DEFAULT '', maildir TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX messages_order ON messages(gone, number);"
    "PRAGMA user_version=1;";

// An index of the version before is upgraded where it is: every message, its
// header and its stored copy stay readable (offline too), the row lines are
// made again from the headers, and no row fields are taken as kept.
TEST(MailStore, AnIndexOfTheVersionBeforeIsUpgradedInPlace) {
  TTempDir root;
  // A header with 8-bit subject bytes and a folded Content-Type, which the version-1 row header
  // below leaves out.
  const std::string header1 =
      "Received: by x\r\nFrom: a@example.org\r\nSubject: \xC4\xE3\xBA\xC3\r\n"
      "Content-Type: text/plain;\r\n charset=gbk\r\nDate: Thu, 17 Dec 2026 08:00:00 +0000\r\n";
  const std::string header2 = "From: b@example.org\r\nSubject: gone\r\n";
  std::string dir, file;
  {
    TIdMailStore store(root.Path(), kAccount);
    dir = store.Dir();
    // A real Maildir file is committed so the old row can name it and the upgrade can be checked
    // to keep it readable.
    TIdMaildirFile whole(store.Maildir());
    whole.Write(header1 + "\r\nbody\r\n");
    file = whole.Commit();
  }
  fs::remove(dir + "/index.sqlite-wal");
  fs::remove(dir + "/index.sqlite-shm");
  // The version-1 schema carries this program's application id, so it is taken as an older index
  // to upgrade and not as another program's file.
  MakeDatabase(dir + "/index.sqlite",
               (kVersion1Schema + ("PRAGMA application_id=" + std::to_string(TIdStoreIndex::kApplicationId))).c_str());
  {
    TIdSqlite db(dir + "/index.sqlite");
    TIdSqlStatement put(db, "INSERT INTO messages(uidl, size, number, gone, header, row_header, file)"
                            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    put.Bind(1, "uid-1").Bind(2, std::int64_t{120}).Bind(3, std::int64_t{1}).Bind(4, std::int64_t{0});
    put.BindBlob(5, header1).BindBlob(6, "From: a@example.org\r\nSubject: \xC4\xE3\xBA\xC3\r\n").Bind(7, file);
    put.Run();
    // The same statement is bound again for a second row: message number 0, gone, and no file.
    put.Bind(1, "uid-2").Bind(2, std::int64_t{40}).Bind(3, std::int64_t{0}).Bind(4, std::int64_t{1});
    put.BindBlob(5, header2).BindBlob(6, header2).Bind(7, "");
    put.Run();
  }
  // The first open upgrades. The second opens the already-upgraded file, and it too must give no
  // notice and the same rows.
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open == 0 ? "upgraded" : "opened again");
    TIdMailStore store(root.Path(), kAccount);
    EXPECT_TRUE(store.Notices().empty()) << store.Notices().front();
    const std::vector<TIdStoredMessage> all = store.Index().InListOrder();
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ("uid-1", all[0].UniqueId);
    EXPECT_EQ(120, all[0].Size);
    EXPECT_EQ(1, all[0].Number);
    // The row header is made again from the full header, so it now holds the Content-Type and
    // charset that the stored version-1 row header lacked.
    EXPECT_EQ(RowHeaderOf(header1), all[0].RowHeader);
    EXPECT_NE(std::string::npos, all[0].RowHeader.find("charset=gbk"));
    EXPECT_EQ("", all[0].RowFields);
    EXPECT_EQ(header1, store.Index().Header("uid-1"));
    EXPECT_EQ(dir + "/Maildir/cur/" + file, store.MessageFile(all[0]));
    EXPECT_EQ("uid-2", all[1].UniqueId);
    EXPECT_TRUE(all[1].Gone);
    EXPECT_EQ(header2, all[1].RowHeader);
  }
  // After both opens the file records the current schema version.
  TIdSqlite db(dir + "/index.sqlite");
  TIdSqlStatement version(db, "PRAGMA user_version");
  ASSERT_TRUE(version.Step());
  EXPECT_EQ(TIdStoreIndex::kSchemaVersion, version.Integer(0));
}

TEST(MailStore, TwoUsersOfOneStoreWriteAtOnce) {
  TTempDir root;
  constexpr int kPerWriter = 300;
  // Each thread opens its own store on the same folder. Every 50th write (i = 0, 50, ... 250) goes
  // inside a committed Batch, and every write is followed by a read. The prefixes keep the two
  // threads' ids apart, so 600 distinct ids are expected.
  auto writer = [&root](const std::string& prefix) {
    TIdMailStore store(root.Path(), kAccount);
    for (int i = 0; i < kPerWriter; ++i) {
      const std::string id = prefix + std::to_string(i);
      if (i % 50 == 0) {
        TIdStoreIndex::Batch batch(store.Index());
        store.Index().PutHeader(id, i, i, "H\r\n", "Subject: x\r\n");
        batch.Commit();
      } else {
        store.Index().PutHeader(id, i, i, "H\r\n", "Subject: x\r\n");
      }
      store.Index().ByUniqueId();  // reading while the other writes
    }
  };
  { TIdMailStore first(root.Path(), kAccount); }  // the schema exists before both start
  std::thread a(writer, "a-"), b(writer, "b-");
  a.join();
  b.join();
  TIdMailStore store(root.Path(), kAccount);
  EXPECT_EQ(2u * kPerWriter, store.Index().ByUniqueId().size());
}

TEST(StoreIndex, RowHeaderKeepsFromSubjectAndDateWithTheirContinuations) {
  const std::string header =
      "Received: from x\r\n\tby y\r\nFrom: \"Chen\"\r\n <chen@example.tw>\r\nSubject: hi\r\n"
      "X-Subject: no\r\nDate: Wed, 16 Dec 2026 09:15:00 +0800\r\nTo: b@example.org\r\n";
  // From, Subject and Date are kept in their order, each with its continuation lines. Received
  // (with its tab continuation), To and X-Subject are dropped, so a name that only ends in
  // "Subject" does not count.
  EXPECT_EQ("From: \"Chen\"\r\n <chen@example.tw>\r\nSubject: hi\r\nDate: Wed, 16 Dec 2026 09:15:00 +0800\r\n",
            RowHeaderOf(header));
}

}  // namespace

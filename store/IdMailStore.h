#pragma once
// The local store of one account (server, port, user): the messages this
// reader has fetched, as a Maildir, and their index (IdStoreIndex.h).
//
//   <root>/<account>/Maildir/{tmp,new,cur}   the messages, one file each
//   <root>/<account>/index.sqlite            the index
//
// root is $XDG_CACHE_HOME/mailreader (~/.cache/mailreader without it) unless
// the caller names another; folders are made 0700, files 0600, since they
// hold mail. The account's folder name is made from the account's host, port
// and user, every character outside [A-Za-z0-9._@-] replaced, with a hash of
// the three so that different accounts never share a folder.
//
// An index that cannot be trusted (damaged, no database, another program's,
// of an unknown version) is never used: it is renamed to
// index.sqlite.set-aside-<time> beside the new one, which starts empty, and
// Notices() says so. The Maildir's files stay where they are.
#include <memory>
#include <string>
#include <vector>

#include "store/IdMaildir.h"
#include "store/IdStoreIndex.h"

class TIdMessage;

// The notice of an index set aside: its path, the reason, where it went.
inline constexpr const char* kStoreIndexSetAside =
    "The store index \"%s\" could not be used (%s); it was moved to \"%s\" and a new one started";

// Which mailbox a store belongs to.
struct TIdStoreAccount {
  std::string Host;
  int Port = 110;
  std::string User;
};

class TIdMailStore {
public:
  // Opens (creating where needed) the account's store under root; an empty
  // root means DefaultRoot(). Raises EFCreateError when a folder or file
  // cannot be made, EIdStoreError when the index cannot be opened even anew.
  TIdMailStore(const std::string& root, const TIdStoreAccount& account);
  ~TIdMailStore();

  // $XDG_CACHE_HOME/mailreader, or $HOME/.cache/mailreader; a relative
  // XDG_CACHE_HOME is ignored, as the XDG rules ask.
  static std::string DefaultRoot();
  // The account's folder below the root.
  static std::string AccountFolderName(const TIdStoreAccount& account);
  // Whether a store for the account exists under root (empty: the default).
  static bool Exists(const std::string& root, const TIdStoreAccount& account);

  const std::string& Dir() const { return dir_; }
  TIdStoreIndex& Index() { return *index_; }
  const TIdMaildir& Maildir() const { return maildir_; }
  // What happened while opening (an index set aside), one text each.
  const std::vector<std::string>& Notices() const { return notices_; }

  // The path of the stored whole message, empty when there is none.
  std::string MessageFile(const TIdStoredMessage& message) const;
  // Removes the files of the store's own Maildir that the index no longer
  // names (TIdStoreIndex::TakeReleasedFiles); the end of the store does it too.
  void RemoveReleasedFiles();

private:
  void OpenIndex();

  std::string dir_;
  TIdMaildir maildir_;
  std::unique_ptr<TIdStoreIndex> index_;
  std::vector<std::string> notices_;
};

// A list row's header rebuilt from the stored lines (From, Subject, Date):
// message is cleared and gets those lines, applied as a listing applies them
// (TIdMessage::ApplyListedHeaders).
void ApplyRowHeader(const std::string& rowHeader, TIdMessage& message);

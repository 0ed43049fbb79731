#pragma once
// The commands of mailreader-cli. Each writes its result to out and raises
// the library's exceptions on failure (the caller reports them).
#include <ostream>

#include "app/cli/CliOptions.h"


class TCliSession;
class TIdMailStore;
class TIdMessage;

// count: the number of messages (STAT).
void RunCount(TCliSession& session, const TCliOptions& options, std::ostream& out);
// list: the mailbox listing (IdPOP3Listing.h; IdStoredListing.h when the
// session has a store: only new messages' headers are fetched), one row each as it arrives
// (text, TSV) or one JSON array at the end. A message that fails still gets
// its row, with what could be read, its reason goes to err (and into the
// JSON row as "error"), the listing goes on; at the end the failures raise
// EIdException "<k> of <n> messages could not be listed".
void RunList(TCliSession& session, const TCliOptions& options, std::ostream& out, std::ostream& err);
// show N: the message's text and parts, from its stored copy when the
// session's store holds one, else fetched (RETR N) and stored.
void RunShow(TCliSession& session, const TCliOptions& options, std::ostream& out);
// save N DIR: as show, then each attachment moved into DIR.
void RunSave(TCliSession& session, const TCliOptions& options, std::ostream& out);
// raw N: the message's lines (dot-stuffing undone, CR LF ends): the stored
// copy as it is, or RETR N written to out as it arrives.
void RunRaw(TCliSession& session, const TCliOptions& options, std::ostream& out);
// --offline list: every stored message, numbered in list order (those on the
// server at the last connect by their number then, then the gone ones,
// marked as such).
void RunOfflineList(TIdMailStore& store, const TCliOptions& options, std::ostream& out, std::ostream& err);
// The file's bytes to out; raises CliText::CannotRead when it cannot be read.
void CopyFileTo(const std::string& path, std::ostream& out);
// open FILE / extract FILE DIR: as show and save, for a message file.
void RunOpen(const TCliOptions& options, std::ostream& out);
void RunExtract(const TCliOptions& options, std::ostream& out);

// The message printed as show prints it. With keep the attachments' files
// (made now for those held in memory) outlive the command and their paths
// are printed; without, no path is printed (the files go when the command
// ends).
void PrintMessage(TIdMessage& message, bool json, bool keep, std::ostream& out);
// The message's attachments saved into dir, one line (or JSON object) each.
void SaveAttachments(TIdMessage& message, const std::string& dir, bool json, std::ostream& out);

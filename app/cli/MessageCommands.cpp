#include "app/cli/MessageCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/cli/AttachmentSaver.h"
#include "app/cli/CliErrors.h"
#include "app/cli/CliMain.h"
#include "app/cli/CliSession.h"
#include "app/cli/CliTexts.h"
#include "app/cli/JsonOutput.h"
#include "app/cli/JsonWriter.h"
#include "app/cli/MailboxList.h"
#include "app/cli/MessageView.h"
#include "app/cli/OutputStream.h"
#include "app/cli/ProgressBar.h"
#include "app/common/ListedRowFields.h"
#include "app/common/MessageDisplay.h"
#include "app/common/SavedFileName.h"
#include "app/common/TerminalText.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"
#include "platform/IdCharset.h"
#include "platform/IdTempFile.h"
#include "pop3/IdPOP3Listing.h"
#include "store/IdMailStore.h"
#include "store/IdMessageFile.h"
#include "store/IdStoredFetch.h"
#include "store/IdStoredListing.h"

namespace {

// The size LIST n gives for the bar; 0 (unknown: the bar counts what came)
// when the server gives none or refuses LIST n, which is no reason to fail
// the download.
std::int64_t ProgressTotal(TIdPOP3& pop3, int number) {
  try {
    return std::max(0, pop3.MessageSize(number));
  } catch (const EIdProtocolReplyError&) {
    return 0;
  }
}

// A bar on standard error fed by the connection's read work, when that is a
// terminal; the size comes from LIST n when the server gives it.
class TRetrieveProgress {
public:
  TRetrieveProgress(TIdPOP3& pop3, int number)
      : pop3_(pop3), bar_(STDERR_FILENO, isatty(STDERR_FILENO) ? ProgressTotal(pop3, number) : 0) {
    pop3_.OnWork = [this](TIdComponent&, TWorkMode mode, std::int64_t count) {
      if (mode == wmRead) bar_.Update(count);
    };
  }
  ~TRetrieveProgress() { pop3_.OnWork = nullptr; }
  TRetrieveProgress(const TRetrieveProgress&) = delete;
  TRetrieveProgress& operator=(const TRetrieveProgress&) = delete;

private:
  TIdPOP3& pop3_;
  TProgressBar bar_;
};

// STAT, with a negative count taken as the server's failure too (CountMessages
// fails one too large for any mailbox).
int CheckedCount(TIdPOP3& pop3) {
  const int count = pop3.CountMessages();
  if (count < 0) throw EIdException(Format(RSIdText::POP3ImpossibleCount, count));
  return count;
}

[[noreturn]] void RaiseNoSuchMessage(int number, int count) {
  throw TUsageError(Format(CliText::NoSuchMessage, number, count));
}

// Runs fetch for message number. A number the mailbox does not hold is
// wrong usage, told with the count: 0 and below are never sent, a refusal
// of a higher one is checked against STAT.
template <typename Fetch>
void ForMessage(TIdPOP3& pop3, int number, Fetch fetch) {
  if (number < 1) RaiseNoSuchMessage(number, CheckedCount(pop3));
  try {
    fetch();
  } catch (const EIdProtocolReplyError&) {
    const int count = CheckedCount(pop3);
    if (number > count) RaiseNoSuchMessage(number, count);
    throw;
  }
}

// The stored copy of message number, fetched into the store first when it
// holds none; empty without a store or when the message cannot be stored
// (no unique id).
std::string StoredFile(TCliSession& session, int number) {
  if (session.Store == nullptr) return {};
  TIdPOP3& pop3 = session.POP3();
  std::string path;
  ForMessage(pop3, number, [&] {
    TRetrieveProgress progress(pop3, number);
    path = StoredCopy(pop3, *session.Store, number);
  });
  return path;
}

// Message n into message: its stored copy, else RETR n; a refusal raises the
// server's text.
void Retrieve(TCliSession& session, int number, TIdMessage& message) {
  const std::string stored = StoredFile(session, number);
  if (!stored.empty()) {
    ReadMessageFile(stored, message);
    return;
  }
  TIdPOP3& pop3 = session.POP3();
  ForMessage(pop3, number, [&] {
    TRetrieveProgress progress(pop3, number);
    message.ClearMessage();
    if (!pop3.FetchMessage(number, message)) pop3.RaiseReplyError();
  });
}

// A file for each attachment held in memory, for a path to print.
void StoreAttachmentsInFiles(TIdMessage& message) {
  for (int i = 0; i < message.Parts.Count(); ++i)
    if (auto* attachment = message.Parts.ItemAs<TIdAttachment>(i)) attachment->StoreInFile();
}

// The attachments' files outlive the command only when asked to (--keep);
// otherwise they go at its end and no path is printed.
void KeepOrHideFiles(bool keep, TMessageView& view) {
  for (TPartView& part : view.Parts) {
    if (!part.Attachment) continue;
    if (keep)
      KeepTempFile(part.Path);
    else
      part.Path.clear();
  }
}

// The rows of list in the chosen form, each written as it comes (JSON: the
// elements of one array); a row that failed also puts its reason on err.
// Rows are held in the output's buffer, not written one system call each:
// they go out when the connection is about to wait for the server
// (TFlushWhileWaiting), so a reader at a terminal or behind a pipe sees every
// row that came as soon as the listing would pause, and when the buffer fills.
class TListPrinter {
public:
  TListPrinter(const TCliOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err), json_(out) {
    if (options_.Json) json_.BeginArray();
  }

  // fields: the row's fields as the store kept them, or empty (made from
  // its header); gone: a stored message no longer on the server (offline
  // listing).
  void Print(const TIdListedMessage& listed, std::string_view fields = {}, bool gone = false) {
    const std::string& error = listed.Error;
    if (options_.Tsv) {
      WriteTsvLine(out_, TsvRowOf(listed.Number, listed.Size, RowFieldsOfRow(listed.Header, fields)));
    } else {
      TListRow row = ListRowOf(listed.Number, listed.Size, RowFieldsOfRow(listed.Header, fields));
      if (options_.Json) {
        WriteJsonRow(row, error, gone);
      } else {
        if (gone) row.Subject += CliText::GoneMark;
        WriteListLine(out_, row);
      }
    }
    CheckOutput(out_);  // a reader gone (a flush failed): no more rows to fetch
    if (error.empty()) return;
    ++failed_;
    out_.flush();  // the row before the reason for it
    err_ << FailureLine(Format(CliText::MessageFailed, listed.Number, error.c_str())) << "\n";
  }
  // Ends the JSON array of the rows printed so far.
  void End() {
    if (!options_.Json) return;
    json_.EndArray();
    json_.EndDocument();
  }
  int Failed() const { return failed_; }

private:
  void WriteJsonRow(const TListRow& row, const std::string& error, bool gone) {
    nlohmann::json json = ListRowJson(row);
    if (!error.empty()) json["error"] = ServerTextToUtf8(error);
    if (gone) json["gone"] = true;
    json_.Value(json);
  }

  const TCliOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  TJsonWriter json_;
  int failed_ = 0;
};

// Sends out what out holds whenever the connection is about to wait for the
// server, for as long as it lives.
class TFlushWhileWaiting : public TIdInputWaitStep {
public:
  TFlushWhileWaiting(TIdTCPConnection& connection, std::ostream& out)
      : TIdInputWaitStep(connection, [&out] { out.flush(); }) {}
};

}  // namespace

void RunCount(TCliSession& session, const TCliOptions& options, std::ostream& out) {
  const int count = CheckedCount(session.POP3());
  if (options.Json)
    WriteJson(out, {{"count", count}});
  else
    out << count << "\n";
}

void RunList(TCliSession& session, const TCliOptions& options, std::ostream& out, std::ostream& err) {
  TIdPOP3& pop3 = session.POP3();
  const int count = CheckedCount(pop3);
  const TFlushWhileWaiting flushing(pop3, out);
  TListPrinter printer(options, out, err);
  TIdMessage message;
  try {
    if (session.Store != nullptr)
      ListWithStore(pop3, *session.Store, message, count, ListedRowFieldsKeeper(),
                    [&printer](const TIdListedMessage& row, const std::string&, std::string_view fields) {
                      printer.Print(row, fields);
                    });
    else
      ListMailbox(pop3, message, count, {}, [&printer](const TIdListedMessage& row) { printer.Print(row); });
  } catch (...) {
    printer.End();  // the rows listed before the session failed
    throw;
  }
  printer.End();
  if (count <= 0 && !options.Json && !options.Tsv) out << CliText::EmptyMailbox << "\n";
  if (printer.Failed() > 0) throw EIdException(Format(CliText::MessagesFailed, printer.Failed(), count));
}

void RunShow(TCliSession& session, const TCliOptions& options, std::ostream& out) {
  TIdMessage message;
  Retrieve(session, options.Number, message);
  PrintMessage(message, options.Json, options.Keep, out);
}

void RunSave(TCliSession& session, const TCliOptions& options, std::ostream& out) {
  TIdMessage message;
  Retrieve(session, options.Number, message);
  SaveAttachments(message, options.Dir, options.Json, out);
}

void RunRaw(TCliSession& session, const TCliOptions& options, std::ostream& out) {
  const std::string stored = StoredFile(session, options.Number);
  if (!stored.empty()) {
    CopyFileTo(stored, out);
    return;
  }
  TIdPOP3& pop3 = session.POP3();
  ForMessage(pop3, options.Number, [&] {
    TRetrieveProgress progress(pop3, options.Number);
    pop3.SendCommand("RETR " + std::to_string(options.Number), TIdPOP3::kReplyOK);
    const TIdMessageAnswer answer(pop3, -1);  // its size not asked: the bound of every message
    TOutputStream stream(out);
    pop3.CaptureLines(&stream, ".", true);
  });
  out.flush();
}

void RunOfflineList(TIdMailStore& store, const TCliOptions& options, std::ostream& out, std::ostream& err) {
  TListPrinter printer(options, out, err);
  TIdMessage message;
  int number = 0;
  const TIdRowFieldsKeeper keeper = ListedRowFieldsKeeper();
  const TIdMessage noHeader;
  store.Index().ForEachInListOrder([&](const TIdStoredMessage& entry) {
    ++number;
    if (keeper.Usable(entry.RowFields))
      printer.Print(TIdListedMessage{number, static_cast<int>(entry.Size), noHeader, std::string()}, entry.RowFields,
                    entry.Gone);
    else
      printer.Print(StoredRow(number, entry, message), {}, entry.Gone);
  });
  printer.End();
  if (number == 0 && !options.Json && !options.Tsv) out << CliText::EmptyMailbox << "\n";
  if (printer.Failed() > 0) throw EIdException(Format(CliText::MessagesFailed, printer.Failed(), number));
}

void CopyFileTo(const std::string& path, std::ostream& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw EIdException(Format(CliText::CannotRead, path.c_str(), std::strerror(errno)));
  out << file.rdbuf();
  out.flush();
  CheckOutput(out);
}

void RunOpen(const TCliOptions& options, std::ostream& out) {
  TIdMessage message;
  ReadMessageFile(options.File, message);
  PrintMessage(message, options.Json, options.Keep, out);
}

void RunExtract(const TCliOptions& options, std::ostream& out) {
  TIdMessage message;
  ReadMessageFile(options.File, message);
  SaveAttachments(message, options.Dir, options.Json, out);
}

void PrintMessage(TIdMessage& message, bool json, bool keep, std::ostream& out) {
  if (keep) StoreAttachmentsInFiles(message);
  TMessageView view = ViewOf(message);
  KeepOrHideFiles(keep, view);
  if (json)
    WriteMessageJson(out, view);
  else
    WriteMessageText(out, view);
}

void SaveAttachments(TIdMessage& message, const std::string& dir, bool json, std::ostream& out) {
  nlohmann::json saved = nlohmann::json::array();
  for (int i = 0; i < message.Parts.Count(); ++i) {
    auto* attachment = message.Parts.ItemAs<TIdAttachment>(i);
    if (attachment == nullptr) continue;
    const TSavedFile file =
        SaveAttachment(attachment->StoreInFile(), dir, SafeFileName(AttachmentNameText(*attachment)));
    if (json)
      saved.push_back({{"name", file.Name}, {"path", file.Path}, {"size", file.Size}});
    else
      out << TerminalText(file.Path) << "\n";
  }
  if (json) WriteJson(out, saved);
}

#include "app/cli/MessageCommands.h"

#include <unistd.h>

#include "app/cli/AttachmentSaver.h"
#include "app/cli/CliSession.h"
#include "app/cli/CliTexts.h"
#include "app/cli/JsonOutput.h"
#include "app/cli/MailboxList.h"
#include "app/cli/MessageFile.h"
#include "app/cli/MessageView.h"
#include "app/cli/OutputStream.h"
#include "app/cli/ProgressBar.h"
#include "app/common/TerminalText.h"
#include "app/cli/CliErrors.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "platform/IdTempFile.h"
#include "app/common/MessageDisplay.h"
#include "message/IdMessage.h"

namespace {

// A bar on standard error fed by the connection's read work, when that is a
// terminal; the size comes from LIST n.
class TRetrieveProgress {
public:
  TRetrieveProgress(TIdPOP3& pop3, int number)
      : pop3_(pop3), bar_(STDERR_FILENO, isatty(STDERR_FILENO) ? pop3.MessageSize(number) : 0) {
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

// STAT, with a count no mailbox can have taken as the server's failure.
int CheckedCount(TIdPOP3& pop3) {
  const int count = pop3.CountMessages();
  if (count < 0 || count > kMaxMessageCount) throw EIdException(Format(CliText::ImpossibleCount, count));
  return count;
}

// LIST n; -1 stays "no size given" (a reply without a number), a negative
// number the server wrote is its failure.
int CheckedSize(TIdPOP3& pop3, int number) {
  const int size = pop3.MessageSize(number);
  if (size >= 0) return size;
  const std::string text = pop3.LastReply().Text().Empty() ? std::string() : pop3.LastReply().Text()[0];
  const std::string given = Trim(text.substr(std::min(text.size(), text.find(' ') + 1)));
  if (size < -1 || (!given.empty() && given[0] == '-'))
    throw EIdException(Format(CliText::ImpossibleSize, given.c_str(), number));
  return size;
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

// RETR n into message; a refusal raises the server's text.
void Retrieve(TCliSession& session, int number, TIdMessage& message) {
  TIdPOP3& pop3 = session.POP3();
  ForMessage(pop3, number, [&] {
    TRetrieveProgress progress(pop3, number);
    message.ClearMessage();
    if (!pop3.FetchMessage(number, message)) pop3.RaiseReplyError();
  });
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

}  // namespace

void RunCount(TCliSession& session, const TCliOptions& options, std::ostream& out) {
  const int count = CheckedCount(session.POP3());
  if (options.Json)
    WriteJson(out, {{"count", count}});
  else
    out << count << "\n";
}

void RunList(TCliSession& session, const TCliOptions& options, std::ostream& out) {
  TIdPOP3& pop3 = session.POP3();
  const int count = CheckedCount(pop3);
  nlohmann::json rows = nlohmann::json::array();
  TIdMessage message;
  for (int number = 1; number <= count; ++number) {
    message.ClearMessage();
    pop3.FetchHeader(number, message);
    const int size = CheckedSize(pop3, number);
    if (options.Tsv) {
      WriteTsvLine(out, TsvRowOf(number, size, message));
    } else if (options.Json) {
      rows.push_back(ListRowJson(ListRowOf(number, size, message)));
    } else {
      WriteListLine(out, ListRowOf(number, size, message));
      out.flush();  // a reader at a terminal sees each row as it arrives
    }
    CheckOutput(out);  // a reader gone: no more rows to fetch
  }
  if (options.Json) {
    WriteJson(out, rows);
  } else if (count <= 0 && !options.Tsv) {
    out << CliText::EmptyMailbox << "\n";
  }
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
  TIdPOP3& pop3 = session.POP3();
  ForMessage(pop3, options.Number, [&] {
    TRetrieveProgress progress(pop3, options.Number);
    pop3.SendCommand("RETR " + std::to_string(options.Number), TIdPOP3::kReplyOK);
    TOutputStream stream(out);
    pop3.CaptureLines(&stream, ".", true);
  });
  out.flush();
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

void PrintMessage(const TIdMessage& message, bool json, bool keep, std::ostream& out) {
  TMessageView view = ViewOf(message);
  KeepOrHideFiles(keep, view);
  if (json)
    WriteMessageJson(out, view);
  else
    WriteMessageText(out, view);
}

void SaveAttachments(const TIdMessage& message, const std::string& dir, bool json, std::ostream& out) {
  nlohmann::json saved = nlohmann::json::array();
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const auto* attachment = dynamic_cast<const TIdAttachment*>(&message.Parts[i]);
    if (attachment == nullptr) continue;
    const TSavedFile file =
        SaveAttachment(attachment->SavedFilePath, dir, SafeFileName(AttachmentNameText(*attachment)));
    if (json)
      saved.push_back({{"name", file.Name}, {"path", file.Path}, {"size", file.Size}});
    else
      out << TerminalText(file.Path) << "\n";
  }
  if (json) WriteJson(out, saved);
}

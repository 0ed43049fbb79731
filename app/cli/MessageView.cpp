#include "app/cli/MessageView.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "app/cli/CliTexts.h"
#include "app/common/MessageDisplay.h"
#include "app/common/TerminalText.h"
#include "app/common/TextPartReader.h"
#include "message/IdMessage.h"

namespace {

std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

TPartView TextPartView(const TIdMessage& message, const TIdText& text) {
  TPartView view;
  view.ContentType = text.ContentType();
  if (!text.SavedFilePath.empty()) {
    view.File = &text;
    view.Size = FileSize(text.SavedFilePath);
    return view;
  }
  view.Lines = TextPartLines(message, text);
  for (const std::string& line : text.TextLines) view.Size += static_cast<std::int64_t>(line.size()) + 1;
  return view;
}

// A JSON string without its quotes.
std::string JsonStringContent(const std::string& text) {
  const std::string quoted = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}

// The JSON array of a text held in a file, written between the two halves
// of the rest of the document, at the indentation of its key. Each line is
// one string, written piece by piece as the reader hands it over.
void WriteJsonLines(std::ostream& out, TTextPartReader reader, const std::string& indent) {
  bool first = true, lineOpen = false;
  TTextLinePiece piece;
  while (reader.Next(piece)) {
    if (!lineOpen) out << (first ? "[\n" : ",\n") << indent << "  \"";
    out << JsonStringContent(piece.Text);
    lineOpen = piece.LineGoesOn;
    if (!lineOpen) out << '"';
    first = false;
  }
  out << (first ? "[]" : "\n" + indent + "]");
}

// A string no text holds, standing in the document for a streamed array.
std::string Placeholder(std::size_t n) { return "\x01mailreader-lines-" + std::to_string(n) + "\x01"; }

TPartView AttachmentView(const TIdAttachment& attachment) {
  TPartView view;
  view.Attachment = true;
  view.ContentType = attachment.ContentType();
  view.Name = AttachmentNameText(attachment);
  view.Path = attachment.SavedFilePath;
  view.Size = attachment.ContentSize();
  return view;
}

}  // namespace

TMessageView ViewOf(const TIdMessage& message) {
  TMessageView view;
  view.Subject = SubjectText(message);
  view.From = SendersText(message);
  view.SubjectRaw = RawSubject(message);
  view.FromRaw = RawFrom(message);
  view.Date = IsoDateTime(message.Date);
  view.Message = &message;
  view.LimitReached = message.LimitReached;
  view.BodyInFile = MessageTextInFile(message);
  if (!view.BodyInFile) view.Body = MessageTextLines(message);
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const TIdMessagePart& part = message.Parts[i];
    if (const auto* text = dynamic_cast<const TIdText*>(&part)) {
      view.Parts.push_back(TextPartView(message, *text));
    } else if (const auto* attachment = dynamic_cast<const TIdAttachment*>(&part)) {
      view.Parts.push_back(AttachmentView(*attachment));
    }
  }
  return view;
}

void WriteMessageText(std::ostream& out, const TMessageView& view) {
  out << "Subject: " << TerminalText(view.Subject) << "\n"
      << "From: " << TerminalText(view.From) << "\n"
      << "Date: " << TerminalText(view.Date) << "\n\n";
  if (view.BodyInFile) {
    ForEachMessageTextRun(*view.Message, [&](std::string_view run) { out << TerminalText(run, ttBody); });
  } else {
    for (const std::string& line : view.Body) out << TerminalText(line) << "\n";
  }
  for (const TPartView& part : view.Parts) {
    if (!part.Attachment) continue;
    out << "Attachment: " << TerminalText(part.Name) << " (" << part.Size << " bytes)";
    if (!part.Path.empty()) out << " " << TerminalText(part.Path);
    out << "\n";
  }
  if (view.LimitReached) out << CliText::LimitReached << "\n";
}

nlohmann::json MessageJson(const TMessageView& view) {
  nlohmann::json parts = nlohmann::json::array();
  for (const TPartView& part : view.Parts) {
    nlohmann::json entry = {{"kind", part.Attachment ? "attachment" : "text"},
                            {"content_type", part.ContentType},
                            {"name", part.Name},
                            {"path", part.Path},
                            {"size", part.Size}};
    if (!part.Attachment) entry["lines"] = part.Lines;
    parts.push_back(std::move(entry));
  }
  return {{"subject", view.Subject},
          {"from", view.From},
          {"date", view.Date.empty() ? nlohmann::json() : nlohmann::json(view.Date)},
          {"body", view.Body},
          {"parts", parts},
          {"subject_raw", view.SubjectRaw},
          {"from_raw", view.FromRaw},
          {"limit_reached", view.LimitReached}};
}

void WriteMessageJson(std::ostream& out, const TMessageView& view) {
  // The document with a placeholder for each array held in a file; the
  // arrays are streamed where their placeholders stand.
  std::vector<std::function<TTextPartReader()>> files;
  nlohmann::json document = MessageJson(view);
  const TIdMessage& message = *view.Message;
  if (view.BodyInFile) {
    document["body"] = Placeholder(files.size());
    files.emplace_back([&message] { return TTextPartReader(message); });
  }
  for (std::size_t i = 0; i < view.Parts.size(); ++i) {
    const TIdText* file = view.Parts[i].File;
    if (file == nullptr) continue;
    document["parts"][i]["lines"] = Placeholder(files.size());
    files.emplace_back([&message, file] { return TTextPartReader(message, *file); });
  }
  const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::size_t from = 0;
  for (std::size_t n = 0; n < files.size(); ++n) {
    const std::string quoted = nlohmann::json(Placeholder(n)).dump();
    const std::size_t at = text.find(quoted, from);
    const std::size_t lineStart = text.rfind('\n', at) + 1;
    const std::size_t keyIndent = text.find_first_not_of(' ', lineStart) - lineStart;
    out << text.substr(from, at - from);
    WriteJsonLines(out, files[n](), std::string(keyIndent, ' '));
    from = at + quoted.size();
  }
  out << text.substr(from);
}

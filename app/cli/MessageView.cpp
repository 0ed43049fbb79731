#include "app/cli/MessageView.h"

#include <sys/stat.h>

#include "app/common/MessageDisplay.h"
#include "app/common/TerminalText.h"
#include "message/IdMessage.h"

namespace {

std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

TPartView TextPartView(const TIdMessage& message, const TIdText& text) {
  TPartView view;
  view.ContentType = text.ContentType();
  view.Lines = TextPartLines(message, text);
  for (const std::string& line : text.TextLines) view.Size += static_cast<std::int64_t>(line.size()) + 1;
  return view;
}

TPartView AttachmentView(const TIdAttachment& attachment) {
  TPartView view;
  view.Attachment = true;
  view.ContentType = attachment.ContentType();
  view.Name = AttachmentNameText(attachment);
  view.Path = attachment.SavedFilePath;
  view.Size = FileSize(attachment.SavedFilePath);
  return view;
}

}  // namespace

TMessageView ViewOf(const TIdMessage& message) {
  TMessageView view;
  view.Subject = SubjectText(message);
  view.From = SenderOf(message).Text();
  view.SubjectRaw = RawSubject(message);
  view.FromRaw = RawFrom(message);
  view.Date = IsoDateTime(message.Date);
  view.Body = MessageTextLines(message);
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
  for (const std::string& line : view.Body) out << TerminalText(line) << "\n";
  for (const TPartView& part : view.Parts) {
    if (!part.Attachment) continue;
    out << "Attachment: " << TerminalText(part.Name) << " (" << part.Size << " bytes)";
    if (!part.Path.empty()) out << " " << TerminalText(part.Path);
    out << "\n";
  }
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
          {"from_raw", view.FromRaw}};
}

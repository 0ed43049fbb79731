#include "app/cli/MessageView.h"

#include <sys/stat.h>

#include "app/cli/DisplayText.h"
#include "app/common/Big5Subject.h"
#include "platform/IdCharset.h"
#include "message/IdMessage.h"

namespace {

std::vector<std::string> LinesToUtf8(const TStrings& lines, std::string_view charset) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(lines.Count()));
  for (const std::string& line : lines) out.push_back(TextToUtf8(line, charset));
  return out;
}

std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

std::string SubjectText(const std::string& subject) {
  try {
    return Big5ToUtf8(DecodeBig5Base64Words(subject, [] {}));
  } catch (const std::exception&) {
    return Big5ToUtf8(subject);
  }
}

TPartView TextPartView(const TIdText& text) {
  TPartView view;
  view.ContentType = text.ContentType();
  view.Lines = LinesToUtf8(text.TextLines, CharsetParameter(view.ContentType));
  for (const std::string& line : text.TextLines) view.Size += static_cast<std::int64_t>(line.size()) + 1;
  return view;
}

TPartView AttachmentView(const TIdAttachment& attachment) {
  TPartView view;
  view.Attachment = true;
  view.ContentType = attachment.ContentType();
  view.Name = attachment.SuggestedNameUtf8;
  view.Path = attachment.SavedFilePath;
  view.Size = FileSize(attachment.SavedFilePath);
  return view;
}

}  // namespace

TMessageView ViewOf(const TIdMessage& message) {
  TMessageView view;
  view.Subject = SubjectText(message.Subject);
  view.From = Big5ToUtf8(message.From.Text());
  view.Date = IsoDateTime(message.Date);
  view.Body = LinesToUtf8(message.Body, message.CharSet);
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const TIdMessagePart& part = message.Parts[i];
    if (const auto* text = dynamic_cast<const TIdText*>(&part)) {
      view.Parts.push_back(TextPartView(*text));
      view.Body = view.Parts.back().Lines;
    } else if (const auto* attachment = dynamic_cast<const TIdAttachment*>(&part)) {
      view.Parts.push_back(AttachmentView(*attachment));
    }
  }
  return view;
}

void WriteMessageText(std::ostream& out, const TMessageView& view) {
  out << "Subject: " << view.Subject << "\n"
      << "From: " << view.From << "\n"
      << "Date: " << view.Date << "\n\n";
  for (const std::string& line : view.Body) out << line << "\n";
  for (const TPartView& part : view.Parts)
    if (part.Attachment) out << "Attachment: " << part.Name << " (" << part.Size << " bytes) " << part.Path << "\n";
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
  return {{"subject", view.Subject}, {"from", view.From}, {"date", view.Date.empty() ? nlohmann::json() : nlohmann::json(view.Date)}, {"body", view.Body}, {"parts", parts}};
}

/*
 * ViewOf gathers what show and open print of a message into a TMessageView: decoded and raw
 * subject and sender, the date, the text, and one entry per text or attachment part;
 * WriteMessageText and WriteMessageJson then print that view. A text kept in a file is not copied
 * into the view. The view points at the message and the part, and the writers read the file while
 * writing, so the message must outlive the view.
 */
#include "app/cli/MessageView.h"

#include <algorithm>

#include "app/cli/CliTexts.h"
#include "app/cli/JsonWriter.h"
#include "app/common/MessageDisplay.h"
#include "app/common/TerminalText.h"
#include "app/common/TextPartReader.h"
#include "message/IdMessage.h"
#include "platform/IdFileSize.h"

namespace {

// A text part kept in a file gets a pointer and the file's size, and its lines stay on disk.
// Otherwise Size counts the part's own TextLines, not the converted Lines, each plus one for its
// LF: lines "ab" and "" give 3 + 1 = 4.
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

// The lines a reader hands over as a JSON array, each line one string
// written piece by piece: not even one line is held whole.
void WriteReaderLines(TJsonWriter& json, TTextPartReader reader) {
  json.BeginArray();
  bool lineOpen = false;
  TTextLinePiece piece;
  // A line may come in several pieces; its string stays open until a piece with LineGoesOn false
  // ends it.
  while (reader.Next(piece)) {
    if (!lineOpen) json.BeginString();
    json.StringPiece(piece.Text);
    lineOpen = piece.LineGoesOn;
    if (!lineOpen) json.EndString();
  }
  // A reader that stops inside a line leaves its string open; it is closed here so the array stays
  // well formed.
  if (lineOpen) json.EndString();
  json.EndArray();
}

void WriteLines(TJsonWriter& json, const std::vector<std::string>& lines) {
  json.BeginArray();
  for (const std::string& line : lines) json.Value(line);
  json.EndArray();
}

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
  // Body is filled only when no shown text lives in a file; otherwise the writers stream the text
  // through Message.
  if (!view.BodyInFile) view.Body = MessageTextLines(message);
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const TIdMessagePart& part = message.Parts[i];
    // Parts that are neither text nor attachment get no entry.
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
    // An empty path prints nothing after the size.
    if (!part.Path.empty()) out << " " << TerminalText(part.Path);
    out << "\n";
  }
  if (view.LimitReached) out << CliText::LimitReached << "\n";
}

void WriteMessageJson(std::ostream& out, const TMessageView& view) {
  // The members sorted by key, as every object WriteJson writes.
  TJsonWriter json(out);
  json.BeginObject();
  json.Key("body");
  if (view.BodyInFile)
    WriteReaderLines(json, TTextPartReader(*view.Message));
  else
    WriteLines(json, view.Body);
  // An empty Date is written as null rather than as an empty string.
  json.Member("date", view.Date.empty() ? nlohmann::json() : nlohmann::json(view.Date));
  json.Member("from", view.From);
  json.Member("from_raw", view.FromRaw);
  json.Member("limit_reached", view.LimitReached);
  json.Key("parts");
  json.BeginArray();
  for (const TPartView& part : view.Parts) {
    json.BeginObject();
    json.Member("content_type", part.ContentType);
    json.Member("kind", part.Attachment ? "attachment" : "text");
    if (!part.Attachment) {
      json.Key("lines");
      if (part.File != nullptr)
        WriteReaderLines(json, TTextPartReader(*view.Message, *part.File));
      else
        WriteLines(json, part.Lines);
    }
    // Text parts get name and path too, as empty strings.
    json.Member("name", part.Name);
    json.Member("path", part.Path);
    json.Member("size", part.Size);
    json.EndObject();
  }
  json.EndArray();
  json.Member("subject", view.Subject);
  json.Member("subject_raw", view.SubjectRaw);
  json.EndObject();
  json.EndDocument();
}

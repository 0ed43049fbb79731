#pragma once
// What the show and open commands print of a message read whole: subject,
// sender, date, the text (every shown text, MessageDisplay.h) and one entry
// per part; as text or as JSON.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class TIdMessage;
class TIdText;

struct TPartView {
  bool Attachment = false;
  std::string ContentType;
  std::string Name;    // attachments: the suggested name, UTF-8
  std::string Path;    // attachments: the file holding the decoded content
  std::int64_t Size = 0;  // decoded octets (text parts: of their lines with LF)
  std::vector<std::string> Lines;  // text parts, UTF-8
  const TIdText* File = nullptr;   // a text part held in a file: read as it is written
};

struct TMessageView {
  std::string Subject;  // every encoded word decoded, UTF-8
  std::string From;     // the sender text, its name decoded, UTF-8
  std::string SubjectRaw, FromRaw;  // the header values as received
  std::string Date;     // ISO 8601 local time "2026-12-16T09:15:00"; empty without a date
  std::vector<std::string> Body;  // the message's text (MessageTextLines), UTF-8
  bool BodyInFile = false;  // a shown text lives in a file: Body stays empty, the text streams
  const TIdMessage* Message = nullptr;
  std::vector<TPartView> Parts;
  bool LimitReached = false;  // TIdMessage::LimitReached
};

// Texts are converted from the charset their content type names (when it
// names none: UTF-8 when valid, else Big5). Never throws for a message's
// content.
TMessageView ViewOf(const TIdMessage& message);

// Subject, From, Date lines, a blank line, the text, then one line per
// attachment: "Attachment: NAME (SIZE bytes) PATH", then the note of
// CliText::LimitReached when reception reached a limit. A text held in a file
// streams to out block by block.
void WriteMessageText(std::ostream& out, const TMessageView& view);
// The view as JSON (subject, from, date, body, parts, subject_raw,
// from_raw, limit_reached), in the layout of WriteJson, written as it is
// made: the lines of texts held in files go straight from the file into
// their arrays, each line one string.
void WriteMessageJson(std::ostream& out, const TMessageView& view);

#pragma once
// What the front ends show of a message, in UTF-8, read the same way by the
// window and the command line: the subject and sender from the header lines
// as received (every encoded word decoded from its own charset), the text a
// reader calls "the message", and attachment names.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/DisplayText.h"

class TIdAttachment;
class TIdMessage;
class TIdMessagePart;
class TIdText;
class TStrings;

// The sender as shown: a decoded display name and the address.
struct TSenderText {
  std::string Name;
  std::string Address;
  // "Name <address>"; the address alone without a name (or when the name is
  // the address), the name alone without an address.
  std::string Text() const;
};

// The Subject and From header values as received (unfolded, encoded words
// and 8-bit bytes as they came); the message's fields when the header lines
// are absent (a message built in memory).
std::string RawSubject(const TIdMessage& message);
std::string RawFrom(const TIdMessage& message);

// The charset raw 8-bit header text that is not UTF-8 is read in: the
// charset the message declares for its text (its own Content-Type, else the
// first text part's), when the reader knows it and it is not us-ascii; else
// fallbackCharset. Senders that put raw bytes in headers write them in the
// charset of their text.
std::string HeaderCharset(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());

// The subject decoded (DecodeHeaderToUtf8 of RawSubject, 8-bit bytes that are
// not UTF-8 in HeaderCharset).
std::string SubjectText(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());
// The sender of the From header with its display name decoded (as the
// subject is); never throws
// for a malformed address (what could be parsed is kept).
// With several mailboxes in From, the first one.
TSenderText SenderOf(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());
// Every mailbox of From, decoded, each as TSenderText::Text, joined by ", ".
std::string SendersText(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());

// What a list row shows of a message, from its header: each header value is
// looked up, split and decoded once (the row's every form, text, JSON or
// tab-separated, and the window's columns come from these).
struct TRowFields {
  std::string SubjectRaw;  // RawSubject
  std::string FromRaw;     // RawFrom
  std::string Subject;     // SubjectText
  TSenderText Sender;      // SenderOf
};
TRowFields RowFieldsOf(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());

// The lines of a text part in UTF-8, converted from the charset its
// Content-Type declares (for a part without a Content-Type of its own in a
// single-part message, the message's charset).
std::vector<std::string> TextPartLines(const TIdMessage& message, const TIdText& part,
                                       std::string_view fallbackCharset = FallbackCharset());

// The Content-Type a text part is read by: its own; without one, the
// message's in a single-part message, none (plain text) in a multipart one.
std::string EffectiveContentType(const TIdMessage& message, const TIdText& part);

// One text of the message view: a text part, an inline text attachment
// (a named text/plain or text/html part whose disposition is not
// "attachment", shown and listed as an attachment alike) or, in a
// single-part message, the body lines.
// Its text is in one of three places: lines in memory (a text part, the
// body), bytes in memory (a small attachment's Content) or a file.
struct TShownText {
  const TIdMessagePart* Part = nullptr;  // nullptr: the message's Body
  const TStrings* Lines = nullptr;       // the text as lines in memory, or nullptr
  std::string_view Bytes;                // else the text's bytes in memory, when FilePath is empty
  std::string FilePath;                  // else the file holding the text
  std::string ContentType;               // its type as read: the charset, and whether it is HTML
};

// The texts the message view shows, in order (RFC 2046): every inline text
// part of a multipart/mixed (or any other multipart) in turn; of a
// multipart/alternative the one alternative the reader shows best (plain
// text over HTML over other text, the last of equals); never a preamble or
// an epilogue, nor a text of blank lines only. A single-part message shows
// its body lines (and the parts a uuencoded block or a long text made); a
// multipart (the message or a part) none of whose parts came shows its own
// lines, held in memory or moved to a file alike; a message past the
// reader's limits shows its body lines after its parts.
std::vector<TShownText> ShownTexts(const TIdMessage& message);

// The line the view puts between two shown texts.
inline constexpr std::string_view kPartSeparator = "----------------------------------------";

// The message view as lines in UTF-8: the shown texts (HTML as its text),
// kPartSeparator between two, as TTextPartReader(message) reads them
// (app/common/TextPartReader.h). Holds the whole view: a reader of texts of
// any size reads them with that reader, or ForEachMessageTextRun.
std::vector<std::string> MessageTextLines(const TIdMessage& message,
                                          std::string_view fallbackCharset = FallbackCharset());

// Whether a shown text lives in a file (a text too large to be held as
// lines, or a large inline text attachment): such a view is best streamed.
bool MessageTextInFile(const TIdMessage& message);

// The message view (as MessageTextLines) in UTF-8 runs of whole lines, each
// line ended by LF, read block by block. A line longer than
// kTextLinePieceBytes comes in several runs. Raises a file's read error.
void ForEachMessageTextRun(const TIdMessage& message, const std::function<void(std::string_view utf8)>& visit,
                           std::string_view fallbackCharset = FallbackCharset());

// The text of a part in UTF-8 runs of whole lines, each line ended by LF,
// as TTextPartReader reads it. A line longer than kTextLinePieceBytes comes
// in several runs. Raises the file's read error.
void ForEachTextRun(const TIdMessage& message, const TIdText& part,
                    const std::function<void(std::string_view utf8)>& visit,
                    std::string_view fallbackCharset = FallbackCharset());

// The attachment's suggested name in UTF-8: the UTF-8 form reception made of
// it where the message tells its charset; otherwise (8-bit bytes in no
// charset, an attachment built in memory) SuggestedName with its encoded
// words decoded and 8-bit bytes that are not UTF-8 read in fallbackCharset,
// as a subject is. The one place a name meets the fallback setting.
std::string AttachmentNameText(const TIdAttachment& attachment,
                               std::string_view fallbackCharset = FallbackCharset());

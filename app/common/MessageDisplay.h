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
class TIdText;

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

// The subject decoded (DecodeHeaderToUtf8 of RawSubject).
std::string SubjectText(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());
// The sender of the From header with its display name decoded; never throws
// for a malformed address (what could be parsed is kept).
// With several mailboxes in From, the first one.
TSenderText SenderOf(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());
// Every mailbox of From, decoded, each as TSenderText::Text, joined by ", ".
std::string SendersText(const TIdMessage& message, std::string_view fallbackCharset = FallbackCharset());

// The lines of a text part held in memory (TextLines) in UTF-8, converted
// from the charset its Content-Type declares (for a part without a
// Content-Type of its own in a single-part message, the message's charset).
std::vector<std::string> TextPartLines(const TIdMessage& message, const TIdText& part,
                                       std::string_view fallbackCharset = FallbackCharset());

// The Content-Type a text part is read by: its own; without one, the
// message's in a single-part message, none (plain text) in a multipart one.
std::string EffectiveContentType(const TIdMessage& message, const TIdText& part);

// The text part shown as the message: the last text/plain part (a part
// without a type counts as text/plain); else the last text/html part; else
// the last text part of another type; nullptr when there is none.
const TIdText* ShownTextPart(const TIdMessage& message);

// The text to show as the message: the shown text part (a text/html part
// with its tags removed), else the body lines (as text when the message
// itself is text/html). UTF-8. Holds the whole text: a reader of texts of
// any size reads them with TTextPartReader (app/common/TextPartReader.h).
std::vector<std::string> MessageTextLines(const TIdMessage& message,
                                          std::string_view fallbackCharset = FallbackCharset());

// The text part MessageTextLines would show when it lives in a file (a text
// too large to be held as lines, TIdText::SavedFilePath), else nullptr.
const TIdText* MessageTextFile(const TIdMessage& message);

// The text of a part in UTF-8 runs of whole lines, each line ended by LF,
// as TTextPartReader reads it. A line longer than kTextLinePieceBytes comes
// in several runs. Raises the file's read error.
void ForEachTextRun(const TIdMessage& message, const TIdText& part,
                    const std::function<void(std::string_view utf8)>& visit,
                    std::string_view fallbackCharset = FallbackCharset());

// The attachment's suggested name in UTF-8: the UTF-8 form reception made of
// it; for an attachment without one (built in memory), SuggestedName with its
// encoded words decoded and 8-bit bytes that are not UTF-8 read in
// fallbackCharset.
std::string AttachmentNameText(const TIdAttachment& attachment,
                               std::string_view fallbackCharset = FallbackCharset());

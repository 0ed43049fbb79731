#pragma once
// The message-reading client: a TCP client that reads one mail message
// (header and body) from its connection into a TIdMessage. The POP3 client
// derives from it and calls it after TOP and RETR.
//
//   TIdMessage message;                     // cleared by the caller
//   if (client.ReadMessageHeader(message, "").empty())
//     client.ReadMessageBody(message, ".");
//
// Lines are LF-terminated, of any length (MaxLineLength applies to the
// server's replies, not to message content; ReadTimeout applies), and arrive
// dot-stuffed, as POP3 sends them: a line
// that starts with "." has had one more "." put in front, and the line "."
// ends the message.
//
// Body lines outside any part go to message.Body; the registered part kinds
// (IdMessageCoder.h) recognise where a part starts. A text part's decoded text
// becomes a TIdText in message.Parts, its lines in TextLines, or in a new
// file at its SavedFilePath once it passes kTextMemoryBytes or
// kTextMemoryLines (TIdTextSpill); body lines outside parts that pass those
// bounds move into such a file too, as a text part in their place
// (TIdBodyText); an attachment becomes a TIdAttachment holding its decoded
// bytes in Content while they are at most kPartMemoryBytes, else in a new
// file made by NewTempFileName (platform/IdTempFile.h), which nothing
// deletes (message/IdMessageClientParts.cpp). A part joins Parts only once
// its body is fully decoded.
//
// A saved message file (no dot-stuffing, CR LF or LF line ends) is read the
// same way: serve it through a socket handler that puts one more "." in
// front of every line starting with ".", and ends the bytes with the line ".";
// then ReadMessageHeader(message, "") and ReadMessageBody(message, ".") on a
// client over that handler.
//
// Header lines are kept up to kMaxHeaderFieldBytes per unfolded field and
// kMaxHeaderBytes / kMaxHeaderLines in all (headers/IdBudget.h,
// TIdHeaderBounds); the rest is read and dropped.
// Body lines of any length stream into their part in pieces.
//
// Failures pass through unchanged (connection errors, decoder errors, the
// file-creation error); the message keeps what was stored before: header
// lines read so far, body lines and complete parts. A failure while lines
// are read leaves the rest of the message unread, out of step with the
// server: the connection is closed first (DropOutOfStep), so the next
// command fails with "Not Connected" and connecting again works. Read work (wmRead)
// brackets each of the two reads, also when they fail.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "pop3/IdTCPClient.h"

class TIdBodyText;
class TIdMessage;
class TIdMessageDecoder;
class TIdText;

class TIdMessageClient : public TIdTCPClient {
public:
  // Reads header lines into message.RawHeaders (unchanged: no unstuffing, no
  // unfolding; empty lines are never stored) and applies them
  // (TIdMessage::ApplyHeaders). With an empty altTerminator reading stops at
  // an empty line or at the line "."; otherwise only at the line equal to
  // altTerminator. Returns the line that stopped it: empty when the header
  // ended with its blank line, "." when the message ended inside it.
  // With an empty altTerminator a line that is neither a field ("name:",
  // blanks allowed before the colon) nor a continuation ends the header when
  // it starts with "--" (a boundary line where the blank line was left out)
  // or holds no colon (a body that starts without the blank line): it is
  // then the first body line, and the header counts as ended by its blank
  // line. Otherwise (a colon after a malformed name) it is a stray line in
  // the header, and dropped, as is a mailbox file's "From " line before the
  // first field. With another altTerminator (the answer to TOP n 0) the
  // header ends by the same rules, and the lines after its end, up to the
  // terminator, are read and dropped.
  virtual std::string ReadMessageHeader(TIdMessage& message, const std::string& altTerminator);
  // The reading half of ReadMessageHeader, without applying the lines: once
  // it returns, the connection is past the header (a failure of the fields
  // alone leaves it in step with the server). How much of the answer may be
  // read is the connection's answer budget (TIdAnswerBudget).
  std::string ReadMessageHeaderLines(TIdMessage& message, const std::string& altTerminator);

  // Reads body lines up to the line equal to delimiter, or until a part
  // decoder reports the end of the message. With message.NoDecode the lines
  // go to message.Body as they are (dot-stuffing undone) and no part is made.
  // Otherwise a body line outside any part that starts with ".." loses one
  // dot, and parts are decoded as described above. A part whose header ends
  // with the end of the message raises EIdException "Unknown Message Part
  // Type.".
  virtual void ReadMessageBody(TIdMessage& message, const std::string& delimiter);

protected:
  // Decode one part with decoder (its header read), add it to message.Parts
  // and return the decoder of the next part, or nullptr. messageEnded is set
  // when the part's last line ended the whole message.
  virtual std::unique_ptr<TIdMessageDecoder> ReadTextPart(TIdMessage& message,
                                                          std::unique_ptr<TIdMessageDecoder> decoder,
                                                          bool& messageEnded);
  // Raises EFCreateError "Cannot create file "%s". %s" when the file cannot
  // be made; a failed write to it passes on. The file of a part whose
  // decoding failed stays.
  virtual std::unique_ptr<TIdMessageDecoder> ReadAttachmentPart(TIdMessage& message,
                                                                std::unique_ptr<TIdMessageDecoder> decoder,
                                                                bool& messageEnded);

private:
  void ReadBodyLines(TIdMessage& message, const std::string& delimiter);
  // Whether the header ends at line, a line that is no field or
  // continuation (else it is a stray line in the header).
  static bool HeaderEndsAt(std::string_view line);
  // The uuencoded files inside a text part held as lines become
  // attachments (see IdMessageClientParts.cpp).
  void ExtractUuencodedFiles(TIdMessage& message, TIdText& part);
  // A header-only message whose header makes its whole body one attachment
  // gets an empty one.
  void AddEmptyWholeBodyPart(TIdMessage& message);
  // Body lines the header read past its end, dot-stuffed as they came. The
  // first may be only the first piece of a long line, the rest still to be
  // read: firstBodyLineGoesOn_.
  std::deque<std::string> bodyLinesAhead_;
  bool firstBodyLineGoesOn_ = false;
  // Reads and drops the rest of the line whose first piece was read.
  void SkipRestOfLine();
  // Reads the rest of that line onto it (for a capture that holds lines whole).
  void AppendRestOfLine(std::string& line);
  // Reads the parts from decoder on; when its start line turns out to start
  // no part, returns the line it read past it (the next body line).
  // The body lines before it (body) end once the first part has proved one.
  std::optional<std::string> DecodeParts(TIdMessage& message, std::unique_ptr<TIdMessageDecoder> decoder,
                                         TIdBodyText& body, bool& messageEnded);
};

#pragma once
// The MIME part kind: the parts of a multipart body (RFC 2046), and the whole
// body of a single-part message sent in Base64 or quoted-printable.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "coders/IdMessageCoder.h"

// Recognises the start of a MIME part:
// - the line "--" + a boundary of the message's stack (without regard to
//   case, white space after it allowed) starts a part whose header follows;
//   an outer boundary closes the levels inside it; with an empty boundary
//   stack no line is a boundary line;
// - otherwise, when the message's whole body is one part
//   (TIdMessageDecoderMIME::WholeBodyIsPart), any body line starts it, the
//   line being its first line.
class TIdMessageDecoderInfoMIME : public TIdMessageDecoderInfo {
public:
  std::unique_ptr<TIdMessageDecoder> StartsPart(TIdMessage& message, std::string_view line) const override;
};

// Reads one MIME part.
//
// Header: lines up to the empty line; "Name: value" is stored in Headers as
// "Name=value" (only colon and space separate the name; a line without them is
// stored unchanged); a line starting with a blank or a TAB continues the entry
// before it. The line "." (end of message) inside the header leaves PartKind
// at pkUnknown and marks the message Truncated. A Content-Type with a
// boundary parameter pushes that boundary on the message's stack and makes it
// this part's Boundary (a nested multipart: the lines up to its first
// boundary line are this part's text). In a multipart/digest a part without
// a Content-Type is message/rfc822; a part in a transfer encoding the reader
// does not know is application/octet-stream (its parameters kept).
//
// Body: lines up to one of
// - "." (end of message): messageEnded is set; a multipart body still open
//   marks the message Truncated;
// - "--" + a boundary of the stack: the next part starts; its decoder is
//   returned;
// - "--" + a boundary of the stack + "--": that multipart body closes and its
//   boundary is popped;
// all compared without regard to case, white space after the line allowed
// (transport padding); a line of an outer boundary first pops the levels
// inside it (their closing lines never came). With an empty stack no line
// ends the part but ".". A content line that starts with "."
// loses that dot (POP3 dot-stuffing). The transfer encoding (compared in
// small letters, without blanks, hyphens, a plural "s" or a trailing ";")
// decides the decoding:
// - "base64": characters outside the Base64 alphabet are ignored and a group
//   of four may continue on the next line (RFC 2045, section 6.8); the
//   group that holds "=" padding ends the content;
// - "quoted-printable": each line is decoded as if CR LF followed it;
// - "x-uuencode", "x-uue", "uuencode": the lines between "begin" and "end"
//   are uudecoded;
// - anything else: the line and CR LF are written as they are.
// For an attachment, the CR LF before the boundary line that ends a
// quoted-printable or unencoded body belongs to that line (RFC 2046, section
// 5.1.1) and is not written.
class TIdMessageDecoderMIME : public TIdMessageDecoder {
public:
  // A part that starts at a boundary line: Boundary is the message's current
  // boundary, ParentPart the part that opened it.
  explicit TIdMessageDecoderMIME(TIdMessage& owner);
  // The message's whole body as one part (BodyEncoded), with firstLine as
  // the first line of the body.
  TIdMessageDecoderMIME(TIdMessage& owner, std::string firstLine);

  // With BodyEncoded nothing is read and the message's own Content-Type and
  // Content-Disposition classify the part; otherwise see above.
  void ReadPartHeader() override;
  std::unique_ptr<TIdMessageDecoder> ReadPartBody(TStream& destination, bool& messageEnded) override;
  // True when there is a FirstLine: the rest of the line then continues it.
  bool ContinueFirstLine() override;

  // Sets PartKind, FileName and FileNameUtf8 from a Content-Type and a
  // Content-Disposition value. An attachment when the disposition type (the
  // text before its first ";", trimmed) is "attachment" (any case), when a
  // "filename" (disposition) or "name" (content type) parameter gives a name,
  // when "NAME" occurs in the upper-cased content type, or when the media
  // type is neither text nor multipart; text otherwise. The name is the
  // disposition's filename, else the content type's name, read as RFC 2045
  // and RFC 2231 parameters (continuations, charset, percent-encoding);
  // FileName holds its bytes (encoded words decoded by DecodeEncodedWords),
  // FileNameUtf8 its UTF-8 form. Neither changes when no name is found.
  void ClassifyPart(std::string_view contentType, std::string_view contentDisposition);
  // Whether ClassifyPart makes a part of these headers an attachment.
  static bool IsAttachmentPart(std::string_view contentType, std::string_view contentDisposition);
  // Whether a message's whole body is one part (a single-part message in
  // Base64 or quoted-printable, in an unknown transfer encoding, or that is
  // an attachment by the rule of ClassifyPart), read with the message's own
  // header fields; a multipart message's body never is.
  static bool WholeBodyIsPart(const TIdMessage& message);

  // A body line read before the decoder existed; empty when none.
  std::string FirstLine;
  // The message's own header fields stand for the part (no part header).
  bool BodyEncoded = false;
  // The boundary whose lines end this part (in capitals as extracted).
  std::string Boundary;

  // How the part's content lines are decoded.
  enum class TDecoding { None, Base64, QuotedPrintable, Uuencode };

private:
  enum class TBoundaryLine { None, Next, Close };
  // FirstLine is only the first piece of a longer line, whose rest follows
  // on SourceStream.
  bool firstLineContinues_ = false;
  TDecoding TransferDecoding() const;
  bool NextBodyPiece(std::string& piece, std::size_t most);
  // Which boundary line the line is; a line of an outer boundary takes the
  // levels inside it off the stack.
  TBoundaryLine ClassifyBoundaryLine(std::string_view line);
  void AddHeaderLine(std::string_view line);
  void AdoptNestedBoundary();
  void DefaultDigestType();
  void TreatUnknownTransferAsOctets();
  void SetHeaderValue(std::string_view name, const std::string& value);
};

// Base64 decoding of a part body line by line: characters outside the Base64
// alphabet (blanks, stray punctuation) are skipped and a group of four may be
// split across lines; "=" padding ends the content (the rest of the body is
// ignored), an "=" where no padding can stand is skipped. Finish decodes what
// is left of an incomplete last group (two or three characters give one or
// two bytes). Works on a fixed buffer: no allocation per line.
class TIdBase64BodyDecoder {
public:
  void DecodeLine(std::string_view line, TStream& stream);
  void Finish(TStream& stream);

private:
  static constexpr std::size_t kBlockChars = 4096;
  void Flush(TStream& stream, std::size_t chars);
  char pending_[kBlockChars + 4];
  std::size_t count_ = 0;  // characters held in pending_
  bool padded_ = false;    // "=" padding came: the rest is not content
};

#pragma once
// Part decoders: the registry of part kinds, the part-decoder base class and
// the line routines of the streams parts are read from.
//
// Reception offers each body line that lies outside a part to the registry
// (FindPartDecoder). A kind that recognises the line as the start of a part
// returns a new decoder; reception then gives it a source stream, lets it read
// the part's header (ReadPartHeader) and decode the part's body
// (ReadPartBody) into a stream of reception's choice. ReadPartBody returns the
// decoder of the next part when the line that ended the part also starts one.
//
// Two kinds are registered before first use, in this order: "UUE" (uuencoded
// and xxencoded blocks) and "MIME" (multipart parts, single-part encoded
// bodies). A line the "UUE" kind recognises is never offered to "MIME".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "headers/IdBudget.h"
#include "headers/IdClasses.h"

class TIdMessage;
class TIdTCPStream;

// What a part is, as its header tells.
enum TIdMessageDecoderPartKind : std::uint8_t { pkUnknown, pkText, pkAttachment };

// Decodes one part of a message. Made by a kind's StartsPart (or by the
// ReadPartBody of the part before) for one part only: set SourceStream, call
// ReadPartHeader once, choose a destination by PartKind, call ReadPartBody
// once, then take Headers and FileName.
class TIdMessageDecoder {
public:
  // owner: the message the part belongs to; it must outlive the decoder.
  explicit TIdMessageDecoder(TIdMessage& owner) : owner_(owner) {}
  virtual ~TIdMessageDecoder() = default;
  TIdMessageDecoder(const TIdMessageDecoder&) = delete;
  TIdMessageDecoder& operator=(const TIdMessageDecoder&) = delete;

  // Reads the part's header from SourceStream where the kind has one, and
  // sets PartKind, FileName and Headers. Reads nothing here.
  virtual void ReadPartHeader() {}
  // Decodes the part's body from SourceStream into destination, consuming the
  // lines up to and including the one that ends the part. messageEnded tells
  // whether that line ended the whole message. Returns the decoder of the
  // next part (without SourceStream, header unread), or nullptr.
  virtual std::unique_ptr<TIdMessageDecoder> ReadPartBody(TStream& destination, bool& messageEnded) = 0;
  // Told that the line that started the part was longer than the piece the
  // kind saw, the rest of it following on SourceStream. True when the
  // decoder reads that rest as the continuation of its first body line;
  // false (here) when the caller is to read and drop it.
  virtual bool ContinueFirstLine() { return false; }
  // Whether ReadPartHeader may find that the start line starts no part
  // after all (NotAPart); false (here) for a kind whose start line is sure.
  virtual bool MayStartNoPart() const { return false; }

  // One line of SourceStream without its line end, of any length: its first
  // kMaxHeaderFieldBytes bytes are returned, the rest is read and dropped
  // (lines read whole are header lines, which are kept up to that bound; a
  // body line is read in pieces with ReadPartPiece). An empty text at the end
  // of a memory or file stream.
  std::string ReadPartLine();
  // The next piece of the current line of SourceStream, at most most bytes:
  // true when it ends the line (see TIdTCPConnection::ReadLinePiece and
  // ReadStreamPiece).
  bool ReadPartPiece(std::string& piece, std::size_t most);
  // The value of the first "name=value" entry of Headers whose name equals
  // name without regard to case; empty when there is none.
  std::string HeaderValue(std::string_view name) const;

  TIdMessage& Owner() { return owner_; }
  const TIdMessage& Owner() const { return owner_; }

  // The file name the part's start line or header gives; empty when none.
  std::string FileName;
  // FileName as UTF-8 where the kind knows its charset (an RFC 2231 or RFC
  // 2047 name); empty otherwise.
  std::string FileNameUtf8;
  // The part's header lines as "name=value" entries (see HeaderValue).
  TStrings Headers;
  TIdMessageDecoderPartKind PartKind = pkUnknown;
  // The index in the message's Parts of the multipart part this part is a
  // part of; -1 for the message's own body (TIdMessagePart::ParentPart).
  int ParentPart = -1;
  // Set by ReadPartHeader when reading on showed that the start line starts
  // no part after all (a "begin" line of plain prose): the start line is body
  // text, and NextLine, the line read past it, is the next body line.
  bool NotAPart = false;
  std::string NextLine;
  // The stream the part is read from; owned, set by the caller.
  std::unique_ptr<TStream> SourceStream;

protected:
  // Whether the end of a memory or file SourceStream has been reached (a
  // connection stream never ends: its reads wait or raise instead). Kinds ask
  // only after an empty line, so that a source without an end-of-message line
  // cannot make them read empty lines forever.
  bool SourceExhausted();

private:
  TIdTCPStream* ConnectionSource();

  TIdMessage& owner_;
  const TStream* kindOf_ = nullptr;       // the source connection_ was found for
  TIdTCPStream* connection_ = nullptr;    // SourceStream as a connection stream, or nullptr
};

// One part kind of the registry.
class TIdMessageDecoderInfo {
public:
  TIdMessageDecoderInfo() = default;
  virtual ~TIdMessageDecoderInfo() = default;
  TIdMessageDecoderInfo(const TIdMessageDecoderInfo&) = delete;
  TIdMessageDecoderInfo& operator=(const TIdMessageDecoderInfo&) = delete;

  // A new decoder when line (a body line without its line end) starts a part
  // of this kind, else nullptr. The decoder has no SourceStream and has not
  // read its header; the kind may have set PartKind and FileName from line.
  virtual std::unique_ptr<TIdMessageDecoder> StartsPart(TIdMessage& message, std::string_view line) const = 0;
};

// The program-wide registry of part kinds, in the order of registration.
class TIdMessageDecoderList {
public:
  // Appends a kind under name (names are neither sorted nor checked for
  // duplicates); the registry owns it from then on.
  static void RegisterPartDecoder(std::string name, std::unique_ptr<TIdMessageDecoderInfo> info);
  // Asks the kinds in registration order and returns the first decoder one of
  // them makes for line; nullptr when none recognises it.
  static std::unique_ptr<TIdMessageDecoder> FindPartDecoder(TIdMessage& message, std::string_view line);
  // The names registered so far, in order.
  static TStrings PartDecoderNames();
};

// Reads one line of stream without its line end.
//
// A connection stream (TIdTCPStream) reads the line with the connection's
// ReadLine (LF-terminated, one CR before the LF cut; maxLength -1 is the
// connection's MaxLineLength); its errors pass through and errorAtEnd plays
// no part.
//
// Any other stream is read from its position in chunks of at most
// kStreamLineChunk bytes. A line ends where FindLineEnd (headers/IdLineEnd.h)
// says: at LF or CR LF (also when the CR ends one chunk and the LF starts the
// next), as on the connection; a lone CR is a byte of the line, also the last
// byte of the stream. The line end is consumed.
// maxLength below 0 means no limit; a line longer than maxLength is cut after
// maxLength bytes and the rest stays for the next call. The stream is left
// just after the bytes consumed. When no bytes remain: with errorAtEnd,
// raises EIdEndOfStream "End of stream: <class name> at <position>";
// without it, returns an empty text.
std::string ReadStreamLine(TStream& stream, int maxLength = -1, bool errorAtEnd = true);
inline constexpr std::int64_t kStreamLineChunk = 2048;

// The next piece of the current line of a stream that is not a connection
// stream: at most most bytes (at least 1), the line ends as ReadStreamLine
// has them. Returns true when the piece ends the line (its line end
// consumed, or the stream's end reached: then the piece may be empty).
bool ReadStreamPiece(TStream& stream, std::string& piece, std::size_t most);

// ReadStreamLine of a connection stream.
std::string ReadConnectionLine(TIdTCPStream& stream, int maxLength = -1);

// A file name a message proposes without the folders a sender's path put
// before it: what follows the last "/" or "\" (RFC 2183, section 2.3;
// "C:\TEMP\a.png" gives "a.png"). In bytes of an unknown charset, a "\"
// right after a byte above 0x7F may be the second byte of a double-byte
// character and does not cut; UTF-8 text is cut at every "\".
std::string LastNameElement(std::string_view name, bool utf8);

// Writes the bytes of text to stream (nothing for an empty text).
void WriteStreamText(TStream& stream, std::string_view text);
// Writes text followed by CR LF.
void WriteStreamLine(TStream& stream, std::string_view text);

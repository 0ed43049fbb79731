#include "coders/IdMessageCoder.h"

#include <climits>
#include <utility>
#include <vector>

#include "coders/IdMessageCoderMIME.h"
#include "coders/IdMessageCoderUUE.h"
#include "coders/IdTCPStream.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdLineEnd.h"
#include "headers/IdResourceStrings.h"
#include "pop3/IdTCPConnection.h"

// --- the registry -----------------------------------------------------------

namespace {

struct RegisteredKind {
  std::string name;
  std::unique_ptr<TIdMessageDecoderInfo> info;
};

// Made on first use with the built-in kinds, "UUE" before "MIME": a uuencode
// begin line must never reach the MIME kind, whose single-part rule would
// take any line of an encoded body.
std::vector<RegisteredKind>& Registry() {
  static std::vector<RegisteredKind> kinds = [] {
    std::vector<RegisteredKind> builtIn;
    builtIn.push_back({"UUE", std::make_unique<TIdMessageDecoderInfoUUE>()});
    builtIn.push_back({"MIME", std::make_unique<TIdMessageDecoderInfoMIME>()});
    return builtIn;
  }();
  return kinds;
}

}  // namespace

void TIdMessageDecoderList::RegisterPartDecoder(std::string name, std::unique_ptr<TIdMessageDecoderInfo> info) {
  Registry().push_back({std::move(name), std::move(info)});
}

std::unique_ptr<TIdMessageDecoder> TIdMessageDecoderList::FindPartDecoder(TIdMessage& message,
                                                                          std::string_view line) {
  for (const RegisteredKind& kind : Registry()) {
    if (auto decoder = kind.info->StartsPart(message, line)) return decoder;
  }
  return nullptr;
}

TStrings TIdMessageDecoderList::PartDecoderNames() {
  TStrings names;
  for (const RegisteredKind& kind : Registry()) names.Add(kind.name);
  return names;
}

// --- the decoder base -------------------------------------------------------

TIdTCPStream* TIdMessageDecoder::ConnectionSource() {
  // Asked once per source, not once per line.
  if (SourceStream.get() != kindOf_) {
    kindOf_ = SourceStream.get();
    connection_ = dynamic_cast<TIdTCPStream*>(SourceStream.get());
  }
  return connection_;
}

std::string TIdMessageDecoder::ReadPartLine() {
  if (TIdTCPStream* connection = ConnectionSource())
    return connection->Connection().ReadLineCutAt(kMaxHeaderFieldBytes);
  std::string line, skipped;
  bool ended = ReadStreamPiece(*SourceStream, line, kMaxHeaderFieldBytes);
  while (!ended) ended = ReadStreamPiece(*SourceStream, skipped, kContentPieceBytes);
  return line;
}

bool TIdMessageDecoder::ReadPartPiece(std::string& piece, std::size_t most) {
  if (TIdTCPStream* connection = ConnectionSource()) return connection->Connection().ReadLinePiece(piece, most);
  return ReadStreamPiece(*SourceStream, piece, most);
}

std::string TIdMessageDecoder::HeaderValue(std::string_view name) const {
  for (const std::string& entry : Headers) {
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos && SameText(std::string_view(entry).substr(0, equals), name))
      return entry.substr(equals + 1);
  }
  return std::string();
}

bool TIdMessageDecoder::SourceExhausted() {
  if (dynamic_cast<TIdTCPStream*>(SourceStream.get()) != nullptr) return false;  // reads wait or raise
  return SourceStream->Position() >= SourceStream->Size();
}

std::string LastNameElement(std::string_view name, bool utf8) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool separator =
        name[i] == '/' || (name[i] == '\\' && (utf8 || i == 0 || static_cast<unsigned char>(name[i - 1]) < 0x80));
    if (separator) start = i + 1;
  }
  // A name that is only a folder keeps what it has.
  return std::string(start < name.size() ? name.substr(start) : name);
}

// --- stream lines -----------------------------------------------------------

namespace {

// The line of a stream that can seek, at most limit bytes of it: see
// ReadStreamLine. Returns the line, sets consumed to the bytes it took (its
// line end included) and ended to whether a line end was among them.
std::string ReadChunkedLine(TStream& stream, std::int64_t limit, std::int64_t& consumed, bool& ended) {
  std::string line;
  char chunk[kStreamLineChunk + 1];
  std::size_t held = 0;  // a CR that ended the last chunk, carried to the next
  consumed = 0;
  ended = false;
  for (;;) {
    const std::int64_t read = stream.Read(chunk + held, kStreamLineChunk);
    const std::size_t n = held + static_cast<std::size_t>(read > 0 ? read : 0);
    if (n == 0) return line;
    const TIdLineEnd end = FindLineEnd(std::string_view(chunk, n));
    // At the end of the stream a final CR has no LF to wait for.
    const std::size_t content = end.Length == 0 && read <= 0 ? n : end.Content;
    const auto room = static_cast<std::size_t>(limit - static_cast<std::int64_t>(line.size()));
    const std::size_t take = content < room ? content : room;
    line.append(chunk, take);
    consumed += static_cast<std::int64_t>(take);
    if (take < content) return line;  // cut at the limit
    if (end.Length > 0) {
      consumed += static_cast<std::int64_t>(end.Length);
      ended = true;
      return line;
    }
    if (read <= 0) return line;
    held = n - content;
    if (held > 0) chunk[0] = '\r';
  }
}

std::string ReadSeekableLine(TStream& stream, int maxLength, bool errorAtEnd) {
  const std::int64_t start = stream.Position();
  if (start >= stream.Size()) {
    if (errorAtEnd)
      throw EIdEndOfStream(Format(RSIdText::EndOfStream, stream.ClassName(), static_cast<int>(start)));
    return std::string();
  }
  std::int64_t consumed = 0;
  bool ended = false;
  std::string line = ReadChunkedLine(stream, maxLength < 0 ? INT_MAX : maxLength, consumed, ended);
  stream.SetPosition(start + consumed);  // one repositioning per line
  return line;
}

}  // namespace

bool ReadStreamPiece(TStream& stream, std::string& piece, std::size_t most) {
  const std::int64_t start = stream.Position();
  const std::int64_t size = stream.Size();
  if (start >= size) {
    piece.clear();
    return true;
  }
  std::int64_t consumed = 0;
  const auto limit = static_cast<std::int64_t>(most == 0 ? 1 : most);
  bool ended = false;
  piece = ReadChunkedLine(stream, limit, consumed, ended);
  stream.SetPosition(start + consumed);
  // Without its line end the line goes on, unless the stream has no more.
  return ended || start + consumed >= size;
}

std::string ReadConnectionLine(TIdTCPStream& stream, int maxLength) {
  static const std::string kLF = "\n";
  return stream.Connection().ReadLine(kLF, maxLength);
}

std::string ReadStreamLine(TStream& stream, int maxLength, bool errorAtEnd) {
  if (auto* tcp = dynamic_cast<TIdTCPStream*>(&stream)) return ReadConnectionLine(*tcp, maxLength);
  return ReadSeekableLine(stream, maxLength, errorAtEnd);
}

void WriteStreamText(TStream& stream, std::string_view text) {
  if (!text.empty()) stream.Write(text.data(), static_cast<std::int64_t>(text.size()));
}

void WriteStreamLine(TStream& stream, std::string_view text) {
  WriteStreamText(stream, text);
  WriteStreamText(stream, "\r\n");
}

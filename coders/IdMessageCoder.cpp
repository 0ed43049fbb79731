#include "coders/IdMessageCoder.h"

#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "coders/IdMessageCoderMIME.h"
#include "coders/IdMessageCoderUUE.h"
#include "coders/IdTCPStream.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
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

std::string TIdMessageDecoder::ReadPartLine() { return ReadStreamLine(*SourceStream, -1, false); }

std::string TIdMessageDecoder::HeaderValue(std::string_view name) const {
  for (const std::string& entry : Headers) {
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos && SameText(std::string_view(entry).substr(0, equals), name))
      return entry.substr(equals + 1);
  }
  return std::string();
}

bool TIdMessageDecoder::SourceExhausted() {
  if (dynamic_cast<TIdTCPStream*>(SourceStream.get()) != nullptr) return false;
  return SourceStream->Position() >= SourceStream->Size();
}

// --- stream lines -----------------------------------------------------------

namespace {

// The line of a stream that can seek: see ReadStreamLine.
std::string ReadSeekableLine(TStream& stream, int maxLength, bool errorAtEnd) {
  const std::int64_t limit = maxLength < 0 ? INT_MAX : maxLength;
  const std::int64_t start = stream.Position();
  const std::int64_t size = stream.Size();
  if (start >= size) {
    if (errorAtEnd)
      throw EIdEndOfStream(Format(RSIdText::EndOfStream, stream.ClassName(), static_cast<int>(start)));
    return std::string();
  }
  std::string line;
  std::int64_t consumed = 0;
  bool ended = false;
  bool afterCR = false;  // the last chunk ended with the CR of the line end
  char chunk[kStreamLineChunk];
  while (!ended) {
    const std::int64_t n = stream.Read(chunk, kStreamLineChunk);
    if (n <= 0) break;
    if (afterCR) {
      if (chunk[0] == '\n') ++consumed;
      break;
    }
    const void* stop = std::memchr(chunk, '\n', static_cast<std::size_t>(n));
    const void* cr = std::memchr(chunk, '\r', static_cast<std::size_t>(n));
    if (cr != nullptr && (stop == nullptr || cr < stop)) stop = cr;
    std::int64_t take = stop ? static_cast<const char*>(stop) - chunk : n;
    const std::int64_t room = limit - static_cast<std::int64_t>(line.size());
    if (take > room) {
      line.append(chunk, static_cast<std::size_t>(room));
      consumed += room;
      break;
    }
    line.append(chunk, static_cast<std::size_t>(take));
    consumed += take;
    if (stop == nullptr) continue;
    ++consumed;  // the CR or LF
    ended = true;
    if (chunk[take] == '\r') {
      if (take + 1 < n) {
        if (chunk[take + 1] == '\n') ++consumed;
      } else {
        afterCR = true;
        ended = false;
      }
    }
  }
  stream.SetPosition(start + consumed);
  return line;
}

}  // namespace

std::string ReadStreamLine(TStream& stream, int maxLength, bool errorAtEnd) {
  if (auto* tcp = dynamic_cast<TIdTCPStream*>(&stream)) {
    static const std::string kLF = "\n";
    return tcp->Connection().ReadLine(kLF, maxLength);
  }
  return ReadSeekableLine(stream, maxLength, errorAtEnd);
}

void WriteStreamText(TStream& stream, std::string_view text) {
  if (!text.empty()) stream.Write(text.data(), static_cast<std::int64_t>(text.size()));
}

void WriteStreamLine(TStream& stream, std::string_view text) {
  WriteStreamText(stream, text);
  WriteStreamText(stream, "\r\n");
}

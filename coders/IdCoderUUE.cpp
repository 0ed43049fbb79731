#include "coders/IdCoderUUE.h"

#include <algorithm>

namespace {
// The longest group text a count can ask for: 255 bytes need 85 groups.
constexpr std::size_t kMaxGroupChars = 85 * 4;

// The number of characters the groups of n bytes take.
std::size_t GroupChars(std::size_t n) { return (n / 3) * 4 + (n % 3 == 0 ? 0 : 4); }
}  // namespace

void TIdDecoderUUEBase::DecodeCountedLine(std::string_view line, const TIdDecodeTable& table,
                                          char fillChar, char padChar, bool spacesAreBackquotes,
                                          TStream& stream) {
  if (line.empty()) return;
  const auto read = [spacesAreBackquotes](char c) { return spacesAreBackquotes && c == ' ' ? '`' : c; };
  const std::size_t count = table[static_cast<unsigned char>(read(line[0]))];
  const std::size_t length = GroupChars(count);
  if (length == 0) return;

  char groups[kMaxGroupChars];
  const std::string_view rest = line.substr(1, length);
  std::transform(rest.begin(), rest.end(), groups, read);
  std::fill(groups + rest.size(), groups + length, padChar);
  if (count % 3 == 1) groups[length - 2] = fillChar;
  if (count % 3 != 0) groups[length - 1] = fillChar;

  char bytes[kMaxGroupChars / 4 * 3];
  const std::size_t size = DecodeGroups(std::string_view(groups, length), table, fillChar, bytes);
  stream.Write(bytes, static_cast<std::int64_t>(size));
}

void TIdDecoderUUEBase::DecodeToStream(std::string_view line, TStream& stream) {
  DecodeCountedLine(line, DecodeTable, FillChar, PadChar, false, stream);
}

void TIdDecoderUUE::DecodeToStream(std::string_view line, TStream& stream) {
  DecodeCountedLine(line, DecodeTable, FillChar, PadChar, true, stream);
}

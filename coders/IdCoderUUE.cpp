/*
 * Decodes counted lines: the first character's table value gives the byte count, the group text
 * that count needs is copied, padded and marked with fill characters, then decoded by DecodeGroups
 * into the stream.
 */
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
                                          TStream& stream, const TIdGroupTables* groups) {
  if (line.empty()) return;
  const auto read = [spacesAreBackquotes](char c) { return spacesAreBackquotes && c == ' ' ? '`' : c; };
  // A character outside the alphabet gives 255 here, the largest possible count, whose 340
  // characters still fit text.
  const std::size_t count = table[static_cast<unsigned char>(read(line[0]))];
  const std::size_t length = GroupChars(count);
  if (length == 0) return;

  char text[kMaxGroupChars];
  const std::string_view rest = line.substr(1, length);
  std::transform(rest.begin(), rest.end(), text, read);
  // A line shorter than its count asks is padded with padChar; count 4, for instance, needs 8
  // characters, the last two become fillChar, and DecodeGroups yields 3 + 1 = 4 bytes.
  std::fill(text + rest.size(), text + length, padChar);
  if (count % 3 == 1) text[length - 2] = fillChar;
  if (count % 3 != 0) text[length - 1] = fillChar;

  char bytes[kMaxGroupChars / 4 * 3];
  const std::size_t size = DecodeGroups(std::string_view(text, length), table, fillChar, bytes, groups);
  stream.Write(bytes, static_cast<std::int64_t>(size));
}

void TIdDecoderUUEBase::DecodeToStream(std::string_view line, TStream& stream) {
  DecodeCountedLine(line, DecodeTable, FillChar, PadChar, false, stream, SchemeGroups());
}

void TIdDecoderUUE::DecodeToStream(std::string_view line, TStream& stream) {
  // Unlike the base, this variant reads spaces as backquotes.
  DecodeCountedLine(line, DecodeTable, FillChar, PadChar, true, stream, SchemeGroups());
}

#include "coders/IdCoder3to4.h"

#include <cstring>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

namespace {

void StoreGroup(std::uint32_t v, char* out) {
  out[0] = static_cast<char>(v >> 16);
  out[1] = static_cast<char>(v >> 8);
  out[2] = static_cast<char>(v);
}

std::uint32_t GroupValue(const unsigned char* in, const TIdDecodeTable& table) {
  return std::uint32_t{table[in[0]]} << 18 | std::uint32_t{table[in[1]]} << 12 |
         std::uint32_t{table[in[2]]} << 6 | std::uint32_t{table[in[3]]};
}

// Every group but the last through the spread tables, with one 32-bit store
// each; the store's spare byte is overwritten by the next group.
char* DecodeAllButLast(const unsigned char* in, const unsigned char* last, const TIdGroupTables& g,
                       char* out) {
  for (; in != last; in += 4, out += 3) {
    const std::uint32_t v = g.Place[0][in[0]] | g.Place[1][in[1]] | g.Place[2][in[2]] | g.Place[3][in[3]];
    std::memcpy(out, &v, 4);
  }
  return out;
}

}  // namespace

std::size_t DecodeGroups(std::string_view text, const TIdDecodeTable& table, char fillChar, char* out,
                         const TIdGroupTables* groups) noexcept {
  if (text.empty()) return 0;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = in + text.size();
  char* o = out;
  if (std::memchr(text.data(), fillChar, text.size()) == nullptr) {
    // Usual case: no padding at all, or (below) only in the last group.
    if (groups != nullptr) {
      o = DecodeAllButLast(in, end - 4, *groups, o);
      in = end - 4;
    }
    for (; in != end; in += 4, o += 3) StoreGroup(GroupValue(in, table), o);
    return static_cast<std::size_t>(o - out);
  }
  const auto fill = static_cast<unsigned char>(fillChar);
  for (; in != end; in += 4) {
    StoreGroup(GroupValue(in, table), o);
    // All three bytes are stored; the padding rule decides how many count.
    o += in[2] == fill ? 1 : (in[3] == fill ? 2 : 3);
  }
  return static_cast<std::size_t>(o - out);
}

void DecodeGroupsToStream(std::string_view text, const TIdDecodeTable& table, char fillChar,
                          TStream& stream, const TIdGroupTables* groups) {
  if (text.size() % 4 != 0) throw EIdException(RSIdText::UnevenSizeInDecodeToStream);
  constexpr std::size_t kBlockChars = 16 * 1024;
  char buffer[kBlockChars / 4 * 3];
  while (!text.empty()) {
    const std::string_view block = text.substr(0, kBlockChars);
    const std::size_t size = DecodeGroups(block, table, fillChar, buffer, groups);
    stream.Write(buffer, static_cast<std::int64_t>(size));
    text.remove_prefix(block.size());
  }
}

void TIdDecoder4to3::DecodeToStream(std::string_view text, TStream& stream) {
  DecodeGroupsToStream(text, DecodeTable, FillChar, stream, SchemeGroups());
}

#include "coders/IdCoder3to4.h"

#include <cstring>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

namespace {

std::uint32_t GroupValue(const unsigned char* in, const TIdDecodeTable& table) {
  return std::uint32_t{table[in[0]]} << 18 | std::uint32_t{table[in[1]]} << 12 |
         std::uint32_t{table[in[2]]} << 6 | std::uint32_t{table[in[3]]};
}

void StoreGroup(std::uint32_t v, char* out) {
  out[0] = static_cast<char>(v >> 16);
  out[1] = static_cast<char>(v >> 8);
  out[2] = static_cast<char>(v);
}

}  // namespace

std::size_t DecodeGroups(std::string_view text, const TIdDecodeTable& table, char fillChar,
                         char* out) noexcept {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = in + text.size();
  char* o = out;
  if (std::memchr(text.data(), fillChar, text.size()) == nullptr) {
    // Usual case: padding only in the last group of a text, or none at all.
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
                          TStream& stream) {
  if (text.size() % 4 != 0) throw EIdException(RSIdText::UnevenSizeInDecodeToStream);
  constexpr std::size_t kBlockChars = 16 * 1024;
  char buffer[kBlockChars / 4 * 3];
  while (!text.empty()) {
    const std::string_view block = text.substr(0, kBlockChars);
    const std::size_t size = DecodeGroups(block, table, fillChar, buffer);
    stream.Write(buffer, static_cast<std::int64_t>(size));
    text.remove_prefix(block.size());
  }
}

void TIdDecoder4to3::DecodeToStream(std::string_view text, TStream& stream) {
  DecodeGroupsToStream(text, DecodeTable, FillChar, stream);
}

#pragma once
// Decoding of the "four characters carry three bytes" schemes (Base64,
// uuencode, xxencode): every character gives six bits through a 64-character
// alphabet, looked up in a decode table.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "coders/IdCoder.h"

// One entry per byte value: the value (0 to 63) of that character in an
// alphabet, or kNotInAlphabet. Code 0 and codes above 127 are in no alphabet.
using TIdDecodeTable = std::array<std::uint8_t, 256>;
inline constexpr std::uint8_t kNotInAlphabet = 255;

// A decode table spread over the four places of a group, for speed: entry c
// of Place[k] holds what character c contributes at place k, already shifted
// and laid out in memory order, so that a group is four lookups, three ORs
// and one 32-bit store of its three bytes (plus one spare byte).
struct TIdGroupTables {
  std::array<std::uint32_t, 256> Place[4];
};

// A scheme's table and its spread form, both built at compile time.
struct TIdDecodeScheme {
  TIdDecodeTable Table;
  TIdGroupTables Groups;
};

class TIdDecoder4to3 : public TIdDecoder {
public:
  // The decoder's own copy of its scheme's table; may be changed per instance.
  TIdDecodeTable DecodeTable{};
  // Marks the third or fourth place of a group as padding.
  char FillChar = '=';

  // Group decoding. Raises EIdException "Uneven size in DecodeToStream." when
  // the length of text is not a multiple of 4, before anything is written.
  // Characters outside the alphabet are not skipped: their table value 255 is
  // OR-ed into the group (see DecodeGroups).
  void DecodeToStream(std::string_view text, TStream& stream) override;

  // Sets every entry to kNotInAlphabet, then the entry of the character at
  // each 0-based position i of alphabet to i.
  static constexpr void BuildDecodeTable(std::string_view alphabet, TIdDecodeTable& table) {
    table.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
      table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
  }

protected:
  TIdDecoder4to3(const TIdDecodeScheme& scheme, char fillChar)
      : DecodeTable(scheme.Table), FillChar(fillChar), scheme_(&scheme) {}

  // The spread tables of the scheme while DecodeTable is still the scheme's
  // own table, else nullptr (a changed table is used as it stands).
  const TIdGroupTables* SchemeGroups() const {
    return DecodeTable == scheme_->Table ? &scheme_->Groups : nullptr;
  }

private:
  const TIdDecodeScheme* scheme_;
};

// The group rule: the four table values of c1..c4 are joined with OR (not
// addition) as v = T1<<18 | T2<<12 | T3<<6 | T4, keeping 24 bits; the bytes
// are bits 16-23, 8-15 and 0-7 of v. A group with fillChar in its third place
// yields one byte, with fillChar in its fourth place two, otherwise three;
// every group is tested, so padding inside the text shortens only its group.
//
// text.size() must be a multiple of 4 and out must have room for
// text.size() / 4 * 3 bytes. groups, when given, must be the spread form of
// table (it only makes decoding faster). Returns the number of bytes written.
std::size_t DecodeGroups(std::string_view text, const TIdDecodeTable& table, char fillChar, char* out,
                         const TIdGroupTables* groups = nullptr) noexcept;

// DecodeGroups straight into a stream, through a fixed buffer on the stack
// (no allocation). Raises EIdException "Uneven size in DecodeToStream." when
// the length is not a multiple of 4, before anything is written.
void DecodeGroupsToStream(std::string_view text, const TIdDecodeTable& table, char fillChar,
                          TStream& stream, const TIdGroupTables* groups = nullptr);

// --- Building the tables at compile time ------------------------------------

constexpr TIdGroupTables SpreadDecodeTable(const TIdDecodeTable& table) {
  TIdGroupTables groups{};
  for (int place = 0; place < 4; ++place) {
    for (std::size_t c = 0; c < table.size(); ++c) {
      const std::uint32_t v = (std::uint32_t{table[c]} << (18 - 6 * place)) & 0xFFFFFF;
      const std::uint32_t b1 = v >> 16, b2 = (v >> 8) & 0xFF, b3 = v & 0xFF;
      groups.Place[place][c] = std::endian::native == std::endian::little ? (b1 | b2 << 8 | b3 << 16)
                                                                          : (b1 << 24 | b2 << 16 | b3 << 8);
    }
  }
  return groups;
}

constexpr TIdDecodeScheme MakeDecodeScheme(std::string_view alphabet) {
  TIdDecodeScheme scheme{};
  TIdDecoder4to3::BuildDecodeTable(alphabet, scheme.Table);
  scheme.Groups = SpreadDecodeTable(scheme.Table);
  return scheme;
}

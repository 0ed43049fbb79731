#pragma once
// Decoding of the "four characters carry three bytes" schemes (Base64,
// uuencode, xxencode): every character gives six bits through a 64-character
// alphabet, looked up in a decode table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "coders/IdCoder.h"

// One entry per byte value: the value (0 to 63) of that character in an
// alphabet, or kNotInAlphabet. Code 0 and codes above 127 are in no alphabet.
using TIdDecodeTable = std::array<std::uint8_t, 256>;
inline constexpr std::uint8_t kNotInAlphabet = 255;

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
  TIdDecoder4to3(const TIdDecodeTable& table, char fillChar) : DecodeTable(table), FillChar(fillChar) {}
};

// A table built from an alphabet at compile time.
constexpr TIdDecodeTable MakeDecodeTable(std::string_view alphabet) {
  TIdDecodeTable table{};
  TIdDecoder4to3::BuildDecodeTable(alphabet, table);
  return table;
}

// The group rule: the four table values of c1..c4 are joined with OR (not
// addition) as v = T1<<18 | T2<<12 | T3<<6 | T4; the bytes are bits 16-23,
// 8-15 and 0-7 of v. A group with fillChar in its third place yields one byte,
// with fillChar in its fourth place two, otherwise three; every group is
// tested, so padding inside the text shortens only its own group.
//
// text.size() must be a multiple of 4 and out must have room for
// text.size() / 4 * 3 bytes. Returns the number of bytes written to out.
std::size_t DecodeGroups(std::string_view text, const TIdDecodeTable& table, char fillChar,
                         char* out) noexcept;

// DecodeGroups straight into a stream, through a fixed buffer on the stack
// (no allocation). Raises EIdException "Uneven size in DecodeToStream." when
// the length is not a multiple of 4, before anything is written.
void DecodeGroupsToStream(std::string_view text, const TIdDecodeTable& table, char fillChar,
                          TStream& stream);

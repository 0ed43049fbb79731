/*
 * Checks the shared four-to-three decoding pieces. Each scheme's 256-entry decode table must map
 * the i-th character of its alphabet to i and every other byte to kNotInAlphabet. DecodeGroups
 * must give the same bytes whether or not it is handed a scheme's spread tables.
 */
#include "coders/IdCoder3to4.h"

#include <gtest/gtest.h>

#include "coders/IdCoderMIME.h"
#include "coders/IdCoderUUE.h"
#include "coders/IdCoderXXE.h"

namespace {

TEST(IdDecodeTable, BuildsFromAlphabets) {
  struct Case {
    const char* name;
    const TIdDecodeTable& table;
    std::string_view alphabet;
    std::string_view outside;
  } cases[] = {
      {"base64", Base64DecodeTable, Base64Alphabet, "= \r\n-_~\x7F"},
      {"uuencode", UUEDecodeTable, UUEAlphabet, " ~abc{\x7F"},
      {"xxencode", XXEDecodeTable, XXEAlphabet, " ~`=/_\x7F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.alphabet.size(), 64u);
    for (std::size_t i = 0; i < c.alphabet.size(); ++i) {
      // The cast to unsigned char keeps characters above 127 from indexing with a negative value;
      // the streamed character names the failing entry.
      EXPECT_EQ(c.table[static_cast<unsigned char>(c.alphabet[i])], i) << c.alphabet[i];
    }
    for (unsigned char ch : c.outside) EXPECT_EQ(c.table[ch], kNotInAlphabet) << int(ch);
    EXPECT_EQ(c.table[0], kNotInAlphabet);
    EXPECT_EQ(c.table[200], kNotInAlphabet);
  }
  TIdDecodeTable table{};
  // The position in the alphabet string gives the value: 'b' comes first, so it decodes to 0 and
  // 'a' to 1, while a character not in the string stays unmapped.
  TIdDecoder4to3::BuildDecodeTable("ba", table);
  EXPECT_EQ(table['b'], 0);
  EXPECT_EQ(table['a'], 1);
  EXPECT_EQ(table['c'], kNotInAlphabet);
}

}  // namespace

namespace {

// The spread tables are only a faster road: on any bytes, padding or not,
// they must give what the plain table gives.
TEST(IdDecodeGroups, SpreadTablesGiveTheSameBytes) {
  std::string text;
  for (int i = 0; i < 4 * 300; ++i) text += static_cast<char>((i * 37 + i / 7) & 0xFF);
  // Fills are placed in mid-text, both the usual "QQ==" and the odd "AB=C", so both paths must
  // handle padding inside the text and not only at its end.
  const std::string padded = text.substr(0, 400) + "QQ==" + text.substr(0, 400) + "AB=C";
  for (const std::string& t : {text, padded, std::string("QUJD"), std::string()}) {
    SCOPED_TRACE(t.size());
    for (const TIdDecodeScheme* scheme : {&Base64Scheme, &UUEScheme, &XXEScheme}) {
      // Each buffer holds three bytes per four characters; the returned size can be smaller when
      // padding shortens a group, so only that prefix is compared.
      std::string plain(t.size() / 4 * 3, '\0'), fast(plain.size(), '\0');
      const std::size_t plainSize = DecodeGroups(t, scheme->Table, '=', plain.data());
      const std::size_t fastSize = DecodeGroups(t, scheme->Table, '=', fast.data(), &scheme->Groups);
      ASSERT_EQ(plainSize, fastSize);
      EXPECT_EQ(plain.substr(0, plainSize), fast.substr(0, fastSize));
    }
  }
}

}  // namespace

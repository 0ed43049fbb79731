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
      EXPECT_EQ(c.table[static_cast<unsigned char>(c.alphabet[i])], i) << c.alphabet[i];
    }
    for (unsigned char ch : c.outside) EXPECT_EQ(c.table[ch], kNotInAlphabet) << int(ch);
    EXPECT_EQ(c.table[0], kNotInAlphabet);
    EXPECT_EQ(c.table[200], kNotInAlphabet);
  }
  TIdDecodeTable table{};
  TIdDecoder4to3::BuildDecodeTable("ba", table);
  EXPECT_EQ(table['b'], 0);
  EXPECT_EQ(table['a'], 1);
  EXPECT_EQ(table['c'], kNotInAlphabet);
}

}  // namespace

/*
 * Tests the e-mail address item and list. SetText splits a header text into Name and Address, and
 * Text() writes them back with the quoting and escaping each name needs. ParseAddresses cuts a
 * whole field into items while honouring quotes, comments and groups, and it stops at a fixed
 * bound. The fixture resets the global text search mode around each test, because
 * SetMultiByteTextSearch changes, for every later call, whether a byte after a lead byte can act
 * as a quote or backslash. FindFirstOf and FindFirstNotOf return 1-based positions with 0 for
 * none, and they are checked against TextPos.
 */
#include "headers/IdEMailAddress.h"

#include <gtest/gtest.h>

#include <vector>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"

namespace {
class EMailAddressTest : public ::testing::Test {
protected:
  // The search mode is process-wide state. Resetting it in both SetUp and TearDown keeps a test
  // that switches to multi-byte mode from affecting the next test, in whatever order the tests
  // run.
  void SetUp() override { SetSingleByteTextSearch(); }
  void TearDown() override { SetSingleByteTextSearch(); }
};

// Sets the fields directly instead of going through SetText, so the getter tests see exactly the
// given name and address.
TIdEMailAddressItem ItemOf(const std::string& name, const std::string& address) {
  TIdEMailAddressItem item;
  item.Name = name;
  item.Address = address;
  return item;
}
}  // namespace

TEST_F(EMailAddressTest, SetterSplitsNameAndAddress) {
  struct Case {
    const char* name;
    std::string text, expectedName, expectedAddress;
  } cases[] = {
      {"name-and-angle-address", "John Smith <j@k.l>", "John Smith", "j@k.l"},
      {"quoted-name-with-comma", "\"Smith, John\" <j@k.l>", "Smith, John", "j@k.l"},
      {"comment-dropped", "j@k.l (John Smith)", "", "j@k.l"},
      {"angle-address-only", "<j@k.l>", "", "j@k.l"},
      {"blanks-inside-angles-dropped", "<j@ k . l>", "", "j@k.l"},
      {"no-special-character", "postmaster", "", "postmaster"},
      {"name-without-address-kept-whole", "John Smith", "John Smith", ""},
      {"name-of-three-words", "Mary Ann\tSmith", "Mary Ann\tSmith", ""},
      {"quoted-local-part", "\"jo hn\"@k.l", "jo hn", "@k.l"},
      {"inner-comment-and-following-blank-vanish", "John (Johnny) Smith <a@b>", "John Smith", "a@b"},
      {"escapes-in-quoted-name", "\"John \\\"JJ\\\" Smith\"", "John \"JJ\" Smith", ""},
      {"escapes-then-blanks", "\"Bob \\\"The Builder\\\" Jones \" <b@c>", "Bob \"The Builder\" Jones", "b@c"},
      {"quoted-local-part-in-angles", "Jo <\"jo hn\"@k>", "Jo", "jo hn@k"},
      {"bare-address-with-dots", "  a.b@c.d  ", "", "a.b@c.d"},
      {"empty", "", "", ""},
      {"blanks-only", " \t ", "", ""},
      {"unclosed-comment-drops-rest", "John (Smith", "John ", ""},
  };
  // Some rules the cases fix: a quoted local part goes into Name, leaving "@k.l" as the address.
  // An unclosed comment drops the rest of the text but keeps the blank before it ("John "). Blanks
  // inside angle brackets are removed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The item starts non-empty to show that SetText replaces both fields, even when the text
    // yields empty ones.
    TIdEMailAddressItem item = ItemOf("old", "old@x");
    item.SetText(c.text);
    EXPECT_EQ(item.Name, c.expectedName);
    EXPECT_EQ(item.Address, c.expectedAddress);
  }
}

TEST_F(EMailAddressTest, SetterRaisesOnAtAfterAngleAddress) {
  TIdEMailAddressItem item;
  try {
    // The second @ after a closed angle address raises EIdEmailParseError. The checks after the
    // catch show that the name and address read before the throw stay in the item.
    item.SetText("Al <a@b> c@d");
    FAIL() << "no exception";
  } catch (const EIdEmailParseError& e) {
    EXPECT_STREQ(e.what(), "@ Outside address");
  }
  // What was parsed before the fault stays.
  EXPECT_EQ(item.Name, "Al");
  EXPECT_EQ(item.Address, "a@b");
}

TEST_F(EMailAddressTest, SetterSkipsTrailBytesInMultiByteMode) {
  // 0xA5 0x5C is one Big5 character whose second byte is a backslash.
  const std::string text = "\"\xA5\x5C\" <a@b>";
  SetMultiByteTextSearch(0x81, 0xFE);
  // The constructor parses the same way SetText does.
  TIdEMailAddressItem item(text);
  EXPECT_EQ(item.Name, "\xA5\x5C");
  EXPECT_EQ(item.Address, "a@b");
  // The writer looks at single bytes: the trail byte gets an escape.
  EXPECT_EQ(item.Text(), "\"\xA5\\\x5C\" <a@b>");
  SetSingleByteTextSearch();
  item.SetText(text);  // here the backslash escapes the closing quote
  EXPECT_EQ(item.Name, "\xA5\"");
  EXPECT_EQ(item.Address, "");
}

TEST_F(EMailAddressTest, GetterFormatsNameAndAddress) {
  struct Case {
    const char* name;
    std::string itemName, address, text;
  } cases[] = {
      {"address-only", "", "j@k.l", "j@k.l"},
      {"phrase-name", "John Smith", "j@k.l", "John Smith <j@k.l>"},
      {"comma-forces-quotes", "Smith, John", "j@k.l", "\"Smith, John\" <j@k.l>"},
      {"full-stop-forces-quotes", "John Q. Public", "j@k.l", "\"John Q. Public\" <j@k.l>"},
      {"high-byte-forces-quotes", "\xA4\xA4", "a@b", "\"\xA4\xA4\" <a@b>"},
      {"quote-and-backslash-escaped", "a\"b\\c", "a@b", "\"a\\\"b\\\\c\" <a@b>"},
      {"encoded-word-unquoted", "=?Big5?B?pKSk5Q==?=", "a@b", "=?Big5?B?pKSk5Q==?= <a@b>"},
      {"name-equal-to-capital-address", "J@K.L", "j@k.l", "<j@k.l>"},
      {"name-that-is-an-address", "j@k.l", "j@k.l", "\"j@k.l\" <j@k.l>"},
      {"name-without-address", "John", "", "John <>"},
      {"both-empty", "", "", ""},
      {"blank-in-local-part-quoted", "", "jo hn@k", "<\"jo hn\"@k>"},
      {"full-stop-first-keeps-unquoted", "", "jo.hn x@k", "jo.hn x@k"},
      {"no-at-sign", "", "postmaster", "postmaster"},
      {"no-at-sign-with-name", "Post", "postmaster", "Post <postmaster>"},
      {"quoted-local-part-escapes", "", "a\"b@c", "<\"a\\\"b\"@c>"},
      {"last-at-splits", "", "a@b@c", "<\"a@b\"@c>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemOf(c.itemName, c.address).Text(), c.text);
  }
}

TEST_F(EMailAddressTest, TextRoundTrips) {
  const char* texts[] = {"John Smith <j@k.l>", "\"Smith, John\" <j@k.l>", "j@k.l", "<\"jo hn\"@k>",
                         "\"John Q. Public\" <jqp@example.com>"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TIdEMailAddressItem item(text);
    EXPECT_EQ(item.Text(), text);
    TIdEMailAddressItem copy;
    // The copy must write the same text as the original, so Assign has to carry both Name and
    // Address.
    copy.Assign(item);
    EXPECT_EQ(copy.Text(), text);
  }
}

TEST_F(EMailAddressTest, FindFirstOfAndNotOf) {
  // Positions are 1-based: the '<' in "ab<c@" is at 3. An empty set or an empty text gives 0.
  EXPECT_EQ(FindFirstOf("@<", "ab<c@"), 3);
  EXPECT_EQ(FindFirstOf("@", "abc"), 0);
  EXPECT_EQ(FindFirstOf("", "abc"), 0);
  EXPECT_EQ(FindFirstOf("a", ""), 0);
  EXPECT_EQ(FindFirstNotOf(AtomChars, "ab.c"), 3);
  EXPECT_EQ(FindFirstNotOf(AtomChars, "abc"), 0);
  EXPECT_EQ(FindFirstNotOf(AtomChars, ""), 0);
  // With an empty set, the first character of the text already qualifies, giving 1. An empty text
  // gives 0.
  EXPECT_EQ(FindFirstNotOf("", "abc"), 1);
  // PhraseChars accepts the blank in "a b", giving 0, while AtomChars stops at it, giving 2.
  EXPECT_EQ(FindFirstNotOf(PhraseChars, "a b"), 0);
  EXPECT_EQ(FindFirstNotOf(AtomChars, "a b"), 2);
}

TEST_F(EMailAddressTest, FindFirstOfAnswersLikeTextPosOfEachCharacter) {
  const std::string texts[] = {"a(b\"c", "\xA4(x(", "\xA4\xA4(", std::string("ab\0(", 4), "\xA4", "", "x y@z>"};
  const std::string_view sets[] = {"(\"< @\t", "(", "@>", "\xA4", ""};
  // The expected value is the smallest positive TextPos of any single character in the set,
  // computed in both modes. The texts include a lead byte, a lead byte at the end, a zero byte and
  // the empty string, so FindFirstOf must skip trail bytes and stop where TextPos stops.
  for (bool multiByte : {false, true}) {
    if (multiByte) SetMultiByteTextSearch(0x81, 0xFE);
    else SetSingleByteTextSearch();
    for (const std::string& text : texts) {
      for (std::string_view chars : sets) {
        int expected = 0;
        for (char c : chars) {
          const int pos = TextPos(std::string_view(&c, 1), text);
          if (pos > 0 && (expected == 0 || pos < expected)) expected = pos;
        }
        EXPECT_EQ(FindFirstOf(chars, text), expected) << multiByte << " " << text << " " << chars;
      }
    }
  }
}

TEST_F(EMailAddressTest, ParseAddressesSplitsItems) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> addresses;
  } cases[] = {
      {"quotes-and-comments-protect-commas", "a@b, \"Smith, John\" <j@k>, (work, home) c@d", {"a@b", "j@k", "c@d"}},
      {"group-name-dropped", "Friends: a@b, c@d;", {"a@b", "c@d"}},
      {"empty-group", "undisclosed-recipients:;", {}},
      {"empty-pieces", "a@b,,c@d", {"a@b", "c@d"}},
      {"trailing-comma", "a@b,", {"a@b"}},
      {"item-without-at", "postmaster, a@b", {"postmaster", "a@b"}},
      {"angles-do-not-protect-comma", "<a,b@c>", {"b@c>"}},
      {"single-address", "  a@b", {"a@b"}},
      {"empty", "  ", {}},
      {"escaped-quote-in-quotes", "\"a\\\",b\" <x@y>, z@w", {"x@y", "z@w"}},
      {"names-without-addresses", "John Smith, Mary Ann", {"", ""}},
      // Two bare addresses with no comma between them are two mailboxes.
      {"no-comma-between-bare-addresses", "bob@extern bobby@extern", {"bob@extern", "bobby@extern"}},
      {"no-comma-then-a-list", "a@b c@d, e@f", {"a@b", "c@d", "e@f"}},
      {"comment-after-a-bare-address", "a@b (Bob), c@d", {"a@b", "c@d"}},
      {"words-after-a-bare-address", "a@b is here", {"a@bishere"}},
  };
  // Commas split items only outside quotes and comments; angle brackets don't protect them, so
  // "<a,b@c>" yields "b@c>". After a bare address, a comment is dropped. Words that follow such an
  // address are glued onto it without blanks, as in "a@bishere".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdEMailAddressList list;
    // The stale item shows that ParseAddresses clears the list first, so an empty or blank field
    // ends with no items.
    list.Add().Address = "stale@x";
    list.ParseAddresses(c.text);
    std::vector<std::string> addresses;
    for (int i = 0; i < list.Count(); ++i) addresses.push_back(list[i].Address);
    EXPECT_EQ(addresses, c.addresses);
  }
}

TEST_F(EMailAddressTest, ParseAddressesKeepsNames) {
  TIdEMailAddressList list;
  list.ParseAddresses("\"Smith, John\" <j@k>, John Smith, Mary <m@n>");
  // An item with only a name is still kept, and it writes back with empty angles, "<>".
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0).Name, "Smith, John");
  EXPECT_EQ(list.Items(1).Name, "John Smith");
  EXPECT_EQ(list.Items(1).Text(), "John Smith <>");
  EXPECT_EQ(list[2].Text(), "Mary <m@n>");
  // Delete shifts later items down. Index 2 is then past the end, so operator[] throws EListError.
  list.Delete(1);
  EXPECT_EQ(list[1].Name, "Mary");
  EXPECT_THROW(list[2], EListError);
}

TEST_F(EMailAddressTest, ParseAddressesKeepsItemsAroundAFault) {
  struct Case {
    const char* text;
    std::vector<std::string> addresses;
  } cases[] = {
      // The rejected item keeps what was read of it; the rest still counts.
      {"a@b, <c@d> e@f, g@h", {"a@b", "c@d", "g@h"}},
      {"<c@d> e@f", {"c@d"}},
      {"a@b, \"x\" <> @e, g@h", {"a@b", "g@h"}},  // nothing read before the fault: no item
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TIdEMailAddressList list;
    // The same texts would make SetText raise, but ParseAddresses must contain the error and carry
    // on with the items that follow.
    EXPECT_NO_THROW(list.ParseAddresses(c.text));
    std::vector<std::string> addresses;
    for (int i = 0; i < list.Count(); ++i) addresses.push_back(list[i].Address);
    EXPECT_EQ(c.addresses, addresses);
  }
}

// Each item costs far more than its two bytes of "a,": a field keeps the
// first kMaxAddressesPerField addresses, however they are separated, and
// reads nothing past them.
TEST_F(EMailAddressTest, ParseAddressesKeepsAtMostTheFieldsBound) {
  // Builds a field by repeating a piece. The commas case alone is 600000 bytes long.
  const auto repeated = [](std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    std::string last;  // the address of the last item kept
  } cases[] = {
      {"all-kept-up-to-the-bound", repeated("a@b, ", kMaxAddressesPerField - 1) + "last@x", "last@x"},
      {"commas", repeated("a,", 300000) + "z", "a"},
      {"bare-addresses-without-commas", repeated("a@b ", kMaxAddressesPerField) + "z@y", "a@b"},
      {"groups", repeated("g: a@b; ", kMaxAddressesPerField) + "z@y", "a@b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdEMailAddressList list;
    list.ParseAddresses(c.text);
    // The first case holds exactly kMaxAddressesPerField items (bound minus one repeats, plus
    // "last@x"). The others hold more, and each list must end at the bound. The last address kept
    // shows where the cut falls: "a" or "a@b", never the final "z" piece.
    ASSERT_EQ(static_cast<std::size_t>(list.Count()), kMaxAddressesPerField);
    EXPECT_EQ(list[list.Count() - 1].Address, c.last);
  }
}

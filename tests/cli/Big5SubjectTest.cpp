/*
 * The tests cover DecodeBig5Base64Words. It replaces each Base64 encoded word marked as Big5 in a
 * subject with that word's raw bytes and calls the given callback for each word it handles.
 * Everything else stays as it came: plain text, the blank between two words, words in other
 * charsets or in Q form, and anything from an unterminated marker onward. The marker is matched
 * without regard to letter case, while the payload keeps its own case.
 */
#include "app/common/Big5Subject.h"

#include <gtest/gtest.h>

#include "headers/IdException.h"

namespace {

// "中文" and "測試" in Big5, and their Base64 forms.
const std::string kChinese = "\xA4\xA4\xA4\xE5";  // pKSk5Q==
const std::string kTest = "\xB4\xFA\xB8\xD5";     // tPq41Q==

TEST(Big5Subject, DecodesBig5Base64WordsAndKeepsTheRest) {
  const struct {
    const char* name;
    std::string subject;
    std::string shown;
    // This is the number of times the callback must fire. An empty payload still counts as one
    // decoded word.
    int wordsDecoded;
  } cases[] = {
      {"no marker", "Meeting at 10", "Meeting at 10", 0},
      {"Re: word (2)", "Re: =?big5?b?pKSk5Q==?= (2)", "Re: " + kChinese + " (2)", 1},
      {"two words keep the blank", "=?big5?b?pKSk5Q==?= =?big5?b?tPq41Q==?=", kChinese + " " + kTest, 2},
      {"capital marker, payload case kept", "=?BIG5?B?tPq41Q==?=", kTest, 1},
      {"mixed-case marker", "x=?Big5?b?pKSk5Q==?=y", "x" + kChinese + "y", 1},
      {"UTF-8 word before a Big5 word", "=?utf-8?b?5Lit?= =?big5?b?pKSk5Q==?=",
       "=?utf-8?b?5Lit?= " + kChinese, 1},
      {"Q form stays", "=?big5?q?=A4=A4?=", "=?big5?q?=A4=A4?=", 0},
      {"empty payload", "a=?big5?b?" "?=b", "ab", 1},
      {"unterminated marker", "Re: =?big5?b?pKSk5Q==", "Re: =?big5?b?pKSk5Q==", 0},
      {"unterminated after a word", "=?big5?b?pKSk5Q==?= and =?big5?b?tPq4", kChinese + " and =?big5?b?tPq4", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int processed = 0;
    // The lambda counts the callback's calls, and the next line checks that count against
    // wordsDecoded.
    EXPECT_EQ(DecodeBig5Base64Words(c.subject, [&] { ++processed; }), c.shown);
    EXPECT_EQ(processed, c.wordsDecoded);
  }
}

// Subjects often carry Base64 without its "=" padding; one that cannot be
// Base64 at all stays as it came. Neither ends the listing.
TEST(Big5Subject, UnpaddedPayloadsDecodeAndImpossibleOnesStay) {
  const struct {
    const char* name;
    std::string subject;
    std::string shown;
  } cases[] = {
      {"three characters, one byte pair short of padding", "=?big5?b?pKQ?=", "\xA4\xA4"},
      {"six characters", "Re: =?big5?b?pKSk5Q?= (2)", "Re: " + kChinese + " (2)"},
      {"five characters cannot be Base64", "Re: =?big5?b?pKSk5?= (2)", "Re: =?big5?b?pKSk5?= (2)"},
      {"an impossible word between two good ones", "=?big5?b?pKQ?= =?big5?b?p?= =?big5?b?tPq41Q==?=",
       "\xA4\xA4 =?big5?b?p?= " + kTest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int processed = 0;
    EXPECT_EQ(DecodeBig5Base64Words(c.subject, [&] { ++processed; }), c.shown);
    // Here the check is only that the callback fired at least once. Even the five-character word,
    // which stays as it came, must call it.
    EXPECT_GT(processed, 0);
  }
}

}  // namespace

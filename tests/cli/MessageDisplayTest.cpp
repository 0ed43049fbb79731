// The display texts both front ends show: header values and bodies of every
// charset converted to UTF-8, "the message" chosen among a message's parts,
// dates with the day.
#include "app/common/MessageDisplay.h"

#include <gtest/gtest.h>

#include "app/common/Big5Subject.h"
#include "platform/IdCharset.h"
#include "app/common/HeaderText.h"
#include "headers/IdDateTime.h"
#include "message/IdMessage.h"
#include "support/MessageFixtures.h"

namespace {


// One sample text per charset, given three ways: the raw bytes in that charset, the same text as
// an encoded word, and the UTF-8 it must become. The header test and the body test both loop over
// this one table, so an entry added here is checked as a Subject, as a From name and as a body.
struct CharsetCase {
  const char* name;
  const char* charset;
  const char* bytes;     // the text in that charset
  const char* encoded;   // the same as an encoded word
  const char* expected;  // UTF-8
};

// The charset names are spelled in differing letter case on purpose of coverage: each spelling
// must be found both inside an encoded word and in a Content-Type charset parameter, because both
// tests use every entry.
const CharsetCase kCharsetCases[] = {
    {"Big5", "Big5", "\xC5w\xAA\xEF\xA8\xCF\xA5\xCE\xB6l\xA5\xF3\xBE\x5C\xC5\xAA\xBE\xB9",
     "=?Big5?B?xXeq76jPpc62bKXzvlzFqr65?=", "歡迎使用郵件閱讀器"},
    {"UTF-8", "utf-8", "Gr\xC3\xBC\xC3\x9F" "e \xE5\x8F\xB0\xE5\x8C\x97", "=?UTF-8?B?R3LDvMOfZSDlj7DljJc=?=",
     "Grüße 台北"},
    {"ISO-8859-1", "iso-8859-1", "J\xFCrgen M\xFCller", "=?ISO-8859-1?Q?J=FCrgen_M=FCller?=", "Jürgen Müller"},
    {"ISO-8859-15", "ISO-8859-15", "\xA4uro", "=?ISO-8859-15?B?pHVybw==?=", "€uro"},
    {"Windows-1252", "windows-1252", "\x93quoted\x94 \x80", "=?windows-1252?B?k3F1b3RlZJQggA==?=",
     "“quoted” €"},
    {"GB2312", "GB2312", "\xD6\xD0\xCE\xC4\xD3\xCA\xBC\xFE", "=?GB2312?B?1tDOxNPKvP4=?=", "中文邮件"},
    {"GBK", "GBK", "\xE9" "F\xBB\xF9", "=?GBK?B?6Ua7+Q==?=", "镕基"},
    {"GB18030 four-byte character", "GB18030", "\xA2\xE3 \x95" "2\x82" "6", "=?GB18030?B?ouMglTKCNg==?=",
     "€ 𠀀"},
    {"Shift_JIS", "Shift_JIS", "\x93\xFA\x96{\x8C\xEA\x82\xCC\x83\x81\x81[\x83\x8B",
     "=?Shift_JIS?B?k/qWe4zqgsyDgYFbg4s=?=", "日本語のメール"},
    {"ISO-2022-JP", "ISO-2022-JP", "\x1B$BF|K\x5C" "8l\x1B(B", "=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", "日本語"},
    {"EUC-KR", "EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE", "=?EUC-KR?B?x9Gxub7u?=", "한국어"},
    {"KOI8-R", "KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", "=?KOI8-R?B?8NLJ18XU?=", "Привет"},
};

// Each encoded word is wrapped in plain text ("Re: " before, " (2)" after) to check that the text
// around the word survives decoding unchanged, and the same word is used as the From display name.
TEST(DisplayHeader, EncodedWordsOfEveryCharsetInSubjectAndSender) {
  for (const CharsetCase& c : kCharsetCases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    // ReceiveMessage parses the text as a received message; header lines end in LF only, and the
    // blank line ends the header.
    ReceiveMessage(std::string("Subject: Re: ") + c.encoded + " (2)\nFrom: " + c.encoded + " <a@example.org>\n\n", message);
    EXPECT_EQ(std::string("Re: ") + c.expected + " (2)", SubjectText(message));
    // SenderOf splits the first mailbox into a decoded Name and a bare Address; Text() joins them
    // again as "Name <address>".
    const TSenderText sender = SenderOf(message);
    EXPECT_EQ(c.expected, sender.Name);
    EXPECT_EQ("a@example.org", sender.Address);
    EXPECT_EQ(std::string(c.expected) + " <a@example.org>", sender.Text());
    // RawSubject must give back the header value exactly as received, with the encoded word still
    // encoded, while SubjectText gives the decoded form.
    EXPECT_EQ(std::string("Re: ") + c.encoded + " (2)", RawSubject(message));
  }
}

// DecodeHeaderToUtf8 takes a raw header value and a fallback charset; the fallback is used only
// for 8-bit bytes outside encoded words that are not valid UTF-8.
TEST(DisplayHeader, MixedWordsRawBytesAndBadBytes) {
  struct Case {
    const char* name;
    const char* value;
    const char* fallback;
    const char* expected;
  };
  // The blank between two adjacent encoded words is dropped, also across a folded line. Bytes of
  // one character split over two words still join into it. Valid raw UTF-8 wins over the fallback.
  // A byte invalid in its charset becomes one replacement character rather than vanishing. An
  // unknown charset keeps its ASCII.
  const Case cases[] = {
      {"Big5 and UTF-8 words side by side, blank between them dropped",
       "=?Big5?B?pOWl8w==?= =?UTF-8?B?5L2g5aW9?= end", "BIG5", "文件你好 end"},
      {"words folded onto two lines", "=?utf-8?q?Gr=C3=BC?=\r\n =?utf-8?q?=C3=9Fe?=", "BIG5", "Grüße"},
      {"character split across two words", "=?utf-8?b?5L2g5Q==?= =?utf-8?b?pb0=?=", "BIG5", "你好"},
      {"raw UTF-8", "Gr\xC3\xBC\xC3\x9F" "e", "BIG5", "Grüße"},
      {"raw Big5", "\xA4\xE5\xA5\xF3", "BIG5", "文件"},
      {"raw bytes in another fallback charset", "\xE9t\xE9", "ISO-8859-1", "été"},
      {"a bad byte in a word", "=?utf-8?q?a=FFb?=", "BIG5", "a\xEF\xBF\xBD" "b"},
      {"a bad raw byte", "a\xFF" "b", "BIG5", "a\xEF\xBF\xBD" "b"},
      {"unknown charset keeps ASCII", "=?x-unheard-of?q?ok=FF?=", "BIG5", "ok\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, DecodeHeaderToUtf8(c.value, c.fallback));
  }
}

// The list shows a Big5 subject exactly as the window's own decoding of Big5
// words did.
TEST(DisplayHeader, Big5WordsAsTheWindowsBig5Decoding) {
  // A lower-case word, an upper-case word inside surrounding text, a second Big5 word, and a
  // subject with no word at all, which both paths must leave as it is.
  const char* subjects[] = {"=?big5?b?pOWl8w==?=", "Re: =?BIG5?B?xXeq76jPpc62bKXzvlzFqr65?= (2)",
                            "=?Big5?B?s1ylXLtc?=", "plain"};
  for (const char* subject : subjects) {
    SCOPED_TRACE(subject);
    // DecodeHeaderToUtf8 is called here with its fallback left at the default. It must agree byte
    // for byte with the Big5-specific path, which first turns Big5 Base64 words back into Big5
    // bytes and then converts them.
    EXPECT_EQ(Big5ToUtf8(DecodeBig5Base64Words(subject, [] {})), DecodeHeaderToUtf8(subject));
  }
}

TEST(DisplayHeader, SenderWithoutNameOrWithQuotesAndMessagesBuiltInMemory) {
  struct Case {
    const char* from;
    const char* name;
    const char* text;
  };
  // A bare address gives an empty Name, and Text() then shows the address alone, without angle
  // brackets. A quoted name loses its quotes. An encoded word inside quotes is still decoded. Raw
  // Big5 in a name is read through the default fallback.
  const Case cases[] = {
      {"a@example.org", "", "a@example.org"},
      {"\"Wang, Da-Wei\" <dawei@example.tw>", "Wang, Da-Wei", "Wang, Da-Wei <dawei@example.tw>"},
      {"\"=?utf-8?q?J=C3=B6rg?=\" <j@example.de>", "Jörg", "Jörg <j@example.de>"},
      {"\xA4\xE5\xA5\xF3 <b@example.tw>", "文件", "文件 <b@example.tw>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    TIdMessage message;
    ReceiveMessage(std::string("From: ") + c.from + "\n\n", message);
    EXPECT_EQ(c.name, SenderOf(message).Name);
    EXPECT_EQ(c.text, SenderOf(message).Text());
  }
  // With two mailboxes in From, SenderOf gives only the first, while SendersText gives all of
  // them, joined by ", ".
  TIdMessage two;
  ReceiveMessage("From: =?utf-8?q?J=C3=B6rg?= <j@example.de>, Bob <bob@example.org>\n\n", two);
  EXPECT_EQ("Jörg <j@example.de>", SenderOf(two).Text()) << "the first mailbox is the sender";
  EXPECT_EQ("Jörg <j@example.de>, Bob <bob@example.org>", SendersText(two));
  TIdMessage one;
  // The comma sits inside the quoted name, so it must not split the field into two mailboxes.
  ReceiveMessage("From: \"Wang, Da-Wei\" <dawei@example.tw>\n\n", one);
  EXPECT_EQ("Wang, Da-Wei <dawei@example.tw>", SendersText(one)) << "a quoted comma splits nothing";
  // This message is built in code rather than parsed. The Subject is assigned an encoded word
  // directly, and From is set through SetText; the display functions must decode these the same as
  // received headers.
  TIdMessage built;
  built.Subject = "=?utf-8?q?caf=C3=A9?=";
  built.From.SetText("Amy <amy@example.org>");
  EXPECT_EQ("café", SubjectText(built));
  EXPECT_EQ("Amy <amy@example.org>", SenderOf(built).Text());
}

// Every table charset is declared in Content-Type and followed by an ASCII second line. The second
// line checks that the decoded text is still cut into lines at the LF after the charset's bytes.
TEST(DisplayBody, TextOfEveryCharsetDeclaredOrNot) {
  for (const CharsetCase& c : kCharsetCases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    // The charset value is written in quotes, so the quotes must be stripped before the charset is
    // looked up.
    ReceiveMessage(std::string("Content-Type: text/plain; charset=\"") + c.charset + "\"\n\n" + c.bytes + "\nline 2\n",
            message);
    EXPECT_EQ((std::vector<std::string>{c.expected, "line 2"}), MessageTextLines(message));
  }
  struct Case {
    const char* name;
    const char* contentType;
    const char* line;
    const char* expected;
  };
  // With no charset declared, valid UTF-8 is read as UTF-8, otherwise in the default fallback. A
  // us-ascii declaration with 8-bit bytes is treated as no declaration. A cut Big5 lead byte
  // becomes a replacement character. A parameter whose name only ends in "charset" is not the
  // charset. The RFC 2231 "charset*=" form counts. Names match in any case.
  const Case cases[] = {
      {"undeclared UTF-8", "", "Gr\xC3\xBC\xC3\x9F" "e", "Grüße"},
      {"undeclared Big5", "", "\xA4\xE5\xA5\xF3", "文件"},
      {"us-ascii that is not", "text/plain; charset=us-ascii", "\xA4\xE5\xA5\xF3", "文件"},
      {"a bad byte in UTF-8", "text/plain; charset=utf-8", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"a Big5 lead byte cut off", "text/plain; charset=big5", "ab\xA4", "ab\xEF\xBF\xBD"},
      {"an unknown charset", "text/plain; charset=x-unheard-of", "ok", "ok"},
      {"a parameter ending in charset first", "text/plain; x-orig-charset=iso-8859-1; charset=big5",
       "\xA4\xE5\xA5\xF3", "文件"},
      {"the charset in RFC 2231 form", "text/plain; charset*=''big5", "\xA4\xE5\xA5\xF3", "文件"},
      {"upper-case type and quoted charset", "TEXT/PLAIN; CHARSET=\"iso-8859-1\"", "caf\xE9", "café"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    // An empty contentType means the message gets no Content-Type header at all, not an empty one.
    const std::string header = *c.contentType ? std::string("Content-Type: ") + c.contentType + "\n" : "";
    // The blank line ends the header, so c.line is the whole body.
    ReceiveMessage(header + "\n" + c.line + "\n", message);
    EXPECT_EQ(std::vector<std::string>{c.expected}, MessageTextLines(message));
  }
}

// A multipart body as RETR sends it, with the given parts.
std::string Multipart(const std::string& type, const std::vector<std::string>& parts) {
  // The boundary is always b1. The preamble line before the first delimiter is one that no view
  // may show.
  std::string text = "Content-Type: " + type + "; boundary=\"b1\"\n\npreamble\n";
  // Each part string brings its own header and blank line, or only a leading blank line when it
  // has no header. No newline is added between parts, so a part ends with its own last LF right
  // before the next delimiter.
  for (const std::string& part : parts) text += "--b1\n" + part;
  // The closing delimiter "--b1--" ends the multipart.
  return text + "--b1--\n";
}

TEST(DisplayBody, TheMessageIsThePlainAlternativeElseTheHtmlText) {
  // The text/plain part is in Big5, so whichever part is chosen shows by its decoded text.
  const std::string plain = "Content-Type: text/plain; charset=big5\n\n\xA4\xE5\xA5\xF3\n";
  // This part starts with the blank line, so it has no header and no Content-Type at all.
  const std::string untyped = "\nno type of its own\n";
  const std::string html =
      "Content-Type: text/html; charset=utf-8\n\n<html><head><title>t</title></head>"
      "<body><p>Gr&uuml;&szlig;e <b>aus</b> Taipei</p><img src=\"http://example.org/x.png\">&#21488;&#x5317;</body></html>\n";
  const std::string enriched = "Content-Type: text/enriched\n\n<bold>rich</bold>\n";
  struct Case {
    const char* name;
    std::string message;
    std::vector<std::string> expected;
  };
  // Within multipart/alternative the plain part wins in either order, and a part without a type
  // counts as plain. HTML alone is turned into text. text/enriched is shown raw with its markup.
  // In single-part HTML, <br> splits lines. A message with no parts shows its body.
  const Case cases[] = {
      {"plain before html", Multipart("multipart/alternative", {plain, html}), {"文件"}},
      {"html before plain", Multipart("multipart/alternative", {html, plain}), {"文件"}},
      {"a part without type is plain", Multipart("multipart/alternative", {untyped, html}), {"no type of its own"}},
      {"html only", Multipart("multipart/alternative", {html}), {"Grüße aus Taipei", "", "台北"}},
      {"another text type", Multipart("multipart/mixed", {enriched}), {"<bold>rich</bold>"}},
      {"single-part html", "Content-Type: text/html\n\n<p>one<br>two</p>\n", {"one", "two"}},
      {"no parts", "Subject: x\n\nbody line\n", {"body line"}},
      // A part typed exactly as its message (a nested multipart on the same
      // boundary, so none of its own parts come) is a part, not the body.
      {"a part typed as its message",
       Multipart("multipart/mixed", {"Content-Type: text/plain\n\nfirst\n",
                                     "Content-Type: multipart/mixed; boundary=\"b1\"\n\nsecond\n"}),
       {"first", std::string(kPartSeparator), "second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created before the message, so it outlives the message for the whole case.
    ScopedTempDir temp;
    TIdMessage message;
    ReceiveMessage(c.message, message);
    EXPECT_EQ(c.expected, MessageTextLines(message));
  }
}

// A name in 8-bit bytes that no charset claims is read, as the subject is,
// in the fallback charset the user set, not in one reception guessed; a name
// whose charset the message gives does not depend on the setting.
TEST(DisplayAttachment, NameInNoCharsetIsReadInTheFallbackCharset) {
  ScopedTempDir temp;
  // The Subject and the first attachment name carry the same raw 8-bit byte with no charset
  // anywhere. The second name declares UTF-8 in RFC 2231 percent form.
  const std::string text = "Subject: caf\xE9\nContent-Type: multipart/mixed; boundary=b1\n\n"
                           "--b1\nContent-Type: application/octet-stream; name=\"caf\xE9.txt\"\n\nx\n"
                           "--b1\nContent-Type: application/octet-stream; name*=utf-8''%E6%96%87.txt\n\ny\n--b1--\n";
  TIdMessage message;
  ReceiveMessage(text, message);
  // Both application/octet-stream parts must be stored as attachments, in message order.
  ASSERT_EQ(2, message.Parts.Count());
  const auto* unclaimed = message.Parts.ItemAs<TIdAttachment>(0);
  const auto* declared = message.Parts.ItemAs<TIdAttachment>(1);
  ASSERT_TRUE(unclaimed != nullptr && declared != nullptr);
  // The fallback is set only after reception. The expected results therefore show that both the
  // subject and the unclaimed name are decoded when displayed, with the current setting.
  SetFallbackCharset("ISO-8859-1");
  EXPECT_EQ("caf\xC3\xA9", SubjectText(message));
  EXPECT_EQ("caf\xC3\xA9.txt", AttachmentNameText(*unclaimed));
  EXPECT_EQ("\xE6\x96\x87.txt", AttachmentNameText(*declared));
  // After the setting is reset, the name whose charset is declared must still read the same.
  SetFallbackCharset("");
  EXPECT_EQ("\xE6\x96\x87.txt", AttachmentNameText(*declared));
}

TEST(DisplayDate, DayAndMinuteInTheLocalZone) {
  // Seconds are cut, not rounded: 01:15:59 shows as "01:15".
  EXPECT_EQ("2026-12-16 01:15", DateTimeText(EncodeDate(2026, 12, 16) + EncodeTime(1, 15, 59)));
  EXPECT_EQ("2027-01-02 23:05", DateTimeText(EncodeDate(2027, 1, 2) + EncodeTime(23, 5, 0)));
  // A zero date-time gives an empty text rather than a date.
  EXPECT_EQ("", DateTimeText(0));
}

}  // namespace

namespace {

// Raw 8-bit header text that is not UTF-8 is read in the charset the message
// declares for its text; UTF-8 stays UTF-8; nothing declared: the fallback.
TEST(DisplayHeader, RawBytesFollowTheDeclaredCharset) {
  struct Case {
    const char* name;
    std::string message;
    const char* subject;
  } cases[] = {
      {"the message's charset", "Subject: Fr\xF6sche\nContent-Type: text/plain; charset=iso-8859-1\n\nx\n", "Frösche"},
      {"the first text part's charset",
       "Subject: Fr\xF6sche\nContent-Type: multipart/mixed; boundary=M\n\n--M\n"
       "Content-Type: text/plain; charset=windows-1252\n\nx\n--M--\n",
       "Frösche"},
      {"UTF-8 whatever is declared", "Subject: Fr\xC3\xB6sche\nContent-Type: text/plain; charset=iso-8859-1\n\nx\n",
       "Frösche"},
      {"us-ascii declares nothing", "Subject: \xA4\xA4\nContent-Type: text/plain; charset=us-ascii\n\nx\n", "中"},
      {"nothing declared: the fallback", "Subject: \xA4\xA4\n\nx\n", "中"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    ReceiveMessage(c.message, message);
    // The explicit fallback is BIG5. The cases show that a charset declared by the message or by
    // its first text part beats it, valid UTF-8 beats both, and us-ascii counts as nothing
    // declared.
    EXPECT_EQ(c.subject, SubjectText(message, "BIG5"));
  }
}

TEST(DisplayHeader, GluedMailboxesAndThreeDigitZones) {
  TIdMessage message;
  // The two addresses are separated only by a blank, with no comma. The zone "-600" has three
  // digits.
  ReceiveMessage("From: bob@extern bobby@extern\nDate: Tue, 15 Dec 2026 10:20:30 -600\n\nx\n", message);
  EXPECT_EQ("bob@extern, bobby@extern", SendersText(message));
  // The three-digit zone is read as -06:00, so 10:20:30 local is 16:20:30 UTC.
  EXPECT_EQ(DateEpoch("Tue, 15 Dec 2026 16:20:30 +0000"), DateEpoch("Tue, 15 Dec 2026 10:20:30 -600"));
}

// The vendor rows of JIS X 0208 that Japanese mail uses (row 13: "№", circled
// numbers) decode, in a body and in an encoded word.
TEST(DisplayBody, Iso2022JpWithVendorRows) {
  TIdMessage message;
  ReceiveMessage("Subject: =?ISO-2022-JP?B?GyRCLWItIRsoQg==?=\nContent-Type: text/plain; charset=ISO-2022-JP\n\n"
          "\x1B$B-b\x1B(B 1 \x1B$B$\"\x1B(B\n",
          message);
  EXPECT_EQ("№①", SubjectText(message));
  EXPECT_EQ(std::vector<std::string>{"№ 1 あ"}, MessageTextLines(message));
}

}  // namespace

// The whole message as the view shows it: every inline text part in order,
// the alternatives chosen, separators between texts, and the attachments
// with their bytes; the same read from a file and over POP3.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/common/MessageDisplay.h"
#include "headers/IdBudget.h"
#include "message/IdMessage.h"
#include "pop3/IdPOP3.h"
#include "store/IdMessageFile.h"
#include "support/MessageFixtures.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using Lines = std::vector<std::string>;
using Attachments = std::vector<std::pair<std::string, std::string>>;  // UTF-8 name, bytes

// Copied once into a std::string so it can sit among the expected Lines.
const std::string kSeparator(kPartSeparator);

// A raw message, the lines MessageTextLines must give, and the attachments as (UTF-8 name, bytes)
// pairs in part order.
struct ViewCase {
  const char* name;
  const char* message;  // LF line ends
  Lines shown;
  Attachments attachments;
};

// Shared by the file test and the POP3 test, so every case must give the same view by both routes.
// An attachment with no name is expected with an empty name. A single 7bit part's stored bytes
// have CRLF line ends and no final line end.
const ViewCase kCases[] = {
    {"mixed: an alternative, a file, a text and a footer, in order",
     "Content-Type: multipart/mixed; boundary=\"M\"\n\npreamble\n--M\n"
     "Content-Type: multipart/alternative; boundary=\"A\"\n\nnested preamble\n--A\n"
     "Content-Type: text/plain\n\nplain text\n--A\nContent-Type: text/html\n\n<p>html text</p>\n--A--\n"
     "--M\nContent-Type: application/pdf; name=r.pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n"
     "--M\nContent-Type: text/plain\n\nsecond text\n--M\nContent-Type: text/plain\n\n\n\n"
     "--M\nContent-Type: text/plain\n\nFooter\n--M--\nepilogue\n",
     {"plain text", kSeparator, "second text", kSeparator, "Footer"},
     {{"r.pdf", "%PDF"}}},
    {"alternative: the last of several plain texts; html when there is no plain",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: multipart/alternative; boundary=A\n\n"
     "--A\nContent-Type: text/plain\n\nfirst plain\n--A\nContent-Type: text/plain\n\nlast plain\n"
     "--A\nContent-Type: text/html\n\n<b>html</b>\n--A--\n--M\nContent-Type: multipart/alternative; boundary=B\n\n"
     "--B\nContent-Type: text/html\n\n<p>only html</p>\n--B\nContent-Type: image/png\n\nx\n--B--\n--M--\n",
     {"last plain", kSeparator, "only html"},
     {{"", "x"}}},
    {"a named inline text is shown and listed; the preamble never",
     "Content-Type: multipart/mixed; boundary=M\n\nThis is a multi-part message.\n"
     "--M\nContent-Type: text/plain; name=\"notes.txt\"\n\nthe notes\n--M--\n",
     {"the notes"},
     {{"notes.txt", "the notes"}}},
    {"a body that starts without the blank line",
     "Subject: hi\nFrom: a@example.org\nHello Bob,\nsee you.\n",
     {"Hello Bob,", "see you."},
     {}},
    {"a boundary line right after the header; a stray line inside the header",
     "Content-Type: multipart/mixed; boundary=M\nquite X-Junk: 1\nSubject: s\n--M\nContent-Type: text/plain\n\nfirst part\n"
     "--M--\n",
     {"first part"},
     {}},
    {"a quoted boundary that ends in blanks",
     "Content-Type: multipart/mixed; boundary=\"abc  \"\n\n--abc\nContent-Type: text/plain\n\ninside\n--abc--\n",
     {"inside"},
     {}},
    {"a single-part file in 7bit is an attachment, not text",
     "Content-Type: application/octet-stream; name=a.bin\n\nraw bytes\nline two\n",
     {},
     {{"a.bin", "raw bytes\r\nline two"}}},
    {"an unknown transfer encoding makes octets",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain; name=z.txt\n"
     "Content-Transfer-Encoding: x-zip\n\nPK\n--M\nContent-Type: text/plain\nContent-Transfer-Encoding: 7-bit\n\n"
     "typo encoding is text\n--M--\n",
     {"typo encoding is text"},
     {{"z.txt", "PK"}}},
    {"a header-only message that is an attachment",
     "Content-Type: text/plain\nContent-Disposition: attachment; filename=empty.txt\n",
     {},
     {{"empty.txt", ""}}},
    {"a named Base64 single text part is shown and listed",
     "Content-Type: text/plain; name=hi.txt\nContent-Transfer-Encoding: base64\n\naGVsbG8gdGhlcmU=\n",
     {"hello there"},
     {{"hi.txt", "hello there"}}},
    {"UTF-16 text, a zero byte and a lone quoted-printable \"=\" keep their text",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain; charset=utf-16le\n"
     "Content-Transfer-Encoding: base64\n\nSABpAAoAdwBvAHIAbABkAA==\n--M\nContent-Type: text/plain\n"
     "Content-Transfer-Encoding: base64\n\nYQBi\n--M\nContent-Type: text/plain\n"
     "Content-Transfer-Encoding: quoted-printable\n\n1+1=2 and a=Zb, caf=C3=A9\n--M--\n",
     {"Hi", "world", kSeparator, std::string("a\0b", 3), kSeparator, "1+1=2 and a=Zb, café"},
     {}},
    {"UTF-16BE and UTF-32BE texts that end with a line end lose no character",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain; charset=utf-16be\n"
     "Content-Transfer-Encoding: base64\n\nAEgAaQAKAEEACg==\n--M\nContent-Type: text/plain; charset=utf-32be\n"
     "Content-Transfer-Encoding: base64\n\nAAAAbwAAAGsAAAAK\n--M--\n",
     {"Hi", "A", kSeparator, "ok"},
     {}},
    {"a UTF-16 text keeps a CR byte before an LF byte inside and across characters",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain; charset=utf-16be\n"
     "Content-Transfer-Encoding: base64\n\nAGENCgBiAA0ACgENCgU=\n--M--\n",
     {"a\u0D0Ab", "\u010D\u0A05"},
     {}},
    {"blanks around a field's colon: the obsolete \"Subject :\", a part's \"Content-Type:text/plain\"",
     "Content-Type : multipart/mixed; boundary=M\n\n--M\nContent-Type:text/plain; charset=iso-8859-1\n"
     "Content-Transfer-Encoding:base64\n\nY2Fm6Q==\n--M--\n",
     {"café"},
     {}},
    {"a text that shows no line adds no separator",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/html\n\n<div></div>\n"
     "--M\nContent-Type: text/plain\n\nafter\n--M--\n",
     {"after"},
     {}},
    {"a bare \"--\" line does not split a single-part text",
     "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\nabove\n--\nbelow\n",
     {"above", "--", "below"},
     {}},
    {"Base64 stops at its padding and at a closing line it could not tell",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: application/octet-stream; name=s.bin\n"
     "Content-Transfer-Encoding: base64\n\nc2V2ZW4gYg==\nbW9yZQ==\n--M--\n",
     {},
     {{"s.bin", "seven b"}}},
    {"a uuencoded file inside a multipart text part is an attachment",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: text/plain\n\nsee the file:\n"
     "begin 644 hi.txt\n(:&D@=&AE<F4`\n`\nend\nbye\n--M--\n",
     {"see the file:", "bye"},
     {{"hi.txt", "hi there"}}},
    {"a multipart whose boundary never appears shows its lines, at the top and nested",
     "Content-Type: multipart/mixed; boundary=M\n\nno boundary came\n"
     "--N\nContent-Type: multipart/alternative; boundary=A\n\nnor this one\n",
     {"no boundary came", "--N", "Content-Type: multipart/alternative; boundary=A", "", "nor this one"},
     {}},
    {"a nested multipart none of whose parts came shows its lines; its sibling's preamble stays hidden",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: multipart/alternative; boundary=A\n\n"
     "no part of A came\n--M\nContent-Type: multipart/related; boundary=R\n\npreamble of R\n"
     "--R\nContent-Type: text/plain\n\nin R\n--R--\n--M--\n",
     {"no part of A came", kSeparator, "in R"},
     {}},
    {"a name loses the path its sender put before it",
     "Content-Type: multipart/mixed; boundary=M\n\n--M\nContent-Type: image/png; name=\"C:\\\\TEMP\\\\nsmailEG.png\"\n"
     "Content-Transfer-Encoding: base64\n\niVBO\n--M--\n",
     {},
     {{"nsmailEG.png", "\x89PN"}}},
};

// Only parts that are TIdAttachment are collected; text parts are skipped. Bytes come from the
// saved file when InFile(), else from Content, so a case passes whichever storage the reader
// chose.
Attachments AttachmentsOf(const TIdMessage& message) {
  Attachments found;
  for (int i = 0; i < message.Parts.Count(); ++i)
    if (const auto* attachment = message.Parts.ItemAs<TIdAttachment>(i))
      found.emplace_back(AttachmentNameText(*attachment),
                         attachment->InFile() ? ReadFileBytes(attachment->SavedFilePath) : attachment->Content);
  return found;
}

void ExpectView(const ViewCase& c, const TIdMessage& message) {
  // Text and attachments are checked separately, so a named inline text may appear in both.
  EXPECT_EQ(c.shown, MessageTextLines(message));
  EXPECT_EQ(c.attachments, AttachmentsOf(message));
}

// One path is overwritten for each case. The std::ofstream temporary is destroyed at the end of
// its statement, which flushes and closes the file before ReadMessageFile opens it.
TEST(WholeMessageView, ReadFromAFile) {
  ScopedTempDir temp;
  for (const ViewCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.Path() + "message.eml";
    std::ofstream(path, std::ios::binary) << c.message;
    TIdMessage message;
    ReadMessageFile(path, message);
    ExpectView(c, message);
  }
}

TEST(WholeMessageView, FetchedOverPop3) {
  using namespace pop3script;
  ScopedTempDir temp;
  Pop3Script script = LoginScript();
  // POP3 numbers messages from 1, so case i is RETR i+1. The script lists the requests in the
  // order the fetch loop below makes them.
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    script.insert(script.end(), {Expect("RETR " + std::to_string(i + 1)), Say("+OK\r\n" + Pop3Lines(kCases[i].message))});
  // QUIT is expected only after every RETR.
  script.insert(script.end(), {Expect("QUIT"), Say("+OK bye\r\n")});
  ScriptedPop3Server server({script});
  TIdPOP3 pop3;
  AimAt(pop3, server);
  pop3.ReadTimeout = 10000;
  pop3.OpenSession();
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].name);
    TIdMessage message;
    // ASSERT stops this test at the first failed fetch, since later fetches would no longer match
    // the script.
    ASSERT_TRUE(pop3.FetchMessage(static_cast<int>(i) + 1, message));
    ExpectView(kCases[i], message);
  }
  pop3.CloseSession();
  // The expectation is an empty text from Finish once the session is closed.
  EXPECT_EQ("", server.Finish());
}

// A preamble too long to be held in memory becomes a text part of its own
// (in a file) before the first part: the parts of a multipart that part
// opens still belong to it, so one alternative is shown, and no preamble.
TEST(WholeMessageView, LongPreambleBeforeANestedMultipart) {
  ScopedTempDir temp;
  const std::string path = temp.Path() + "preamble.eml";
  std::string preamble;
  // 20000 lines of 14 bytes each, 280,000 bytes in all, become a preamble too long to be held in
  // memory.
  for (int i = 0; i < 20000; ++i) preamble += "preamble line\n";
  std::ofstream(path, std::ios::binary)
      << "Content-Type: multipart/mixed; boundary=M\n\n" << preamble
      << "--M\nContent-Type: multipart/alternative; boundary=A\n\n--A\nContent-Type: text/plain\n\nplain\n"
         "--A\nContent-Type: text/html\n\n<p>html</p>\n--A--\n--M\nContent-Type: text/plain\n\nafter\n--M--\n";
  TIdMessage message;
  ReadMessageFile(path, message);
  // Part 0 is the preamble saved to a file. It must still not be shown, and the alternative opened
  // after it must still be grouped so that only "plain" appears.
  ASSERT_FALSE(message.Parts.ItemAs<TIdText>(0)->SavedFilePath.empty());  // the preamble, in a file
  EXPECT_EQ((Lines{"plain", kSeparator, "after"}), MessageTextLines(message));
}

// Lines outside any part that grew too long to be held in memory are the
// message's text as they are when short: shown when no part ever came, or
// when they lie past the parts limit; never as a preamble.
TEST(WholeMessageView, BodyLinesInAFileShowAsTheyDoInMemory) {
  const std::string line = "a line of the body\n";
  const auto times = [](const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
  };
  std::string pastTheLimit = "Content-Type: multipart/mixed; boundary=M\n\n";
  // kMaxPartsPerMessage parts, each with an empty header and the body "part". The text after the
  // next delimiter lies past the limit.
  for (int i = 0; i < kMaxPartsPerMessage; ++i) pastTheLimit += "--M\n\npart\n";
  struct Case {
    const char* name;
    std::string message;
    int partTexts;       // the shown texts before the body's lines
    int bodyLinesShown;  // the shown lines that are body lines
  };
  // 10 lines stay in memory. 40000 lines of 19 bytes, 760,000 bytes, are stored in a file; both
  // must show the same.
  for (const int count : {10, 40000}) {  // in memory; in a file
    const Case cases[] = {
        {"no boundary ever came", "Content-Type: multipart/mixed; boundary=M\n\n" + times(line, count), 0, count},
        {"past the parts limit", pastTheLimit + "--M\n\n" + times(line, count), kMaxPartsPerMessage,
         count},
        {"a preamble", "Content-Type: multipart/mixed; boundary=M\n\n" + times(line, count) +
                           "--M\nContent-Type: text/plain\n\npart\n--M--\n",
         1, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", lines: " + std::to_string(count));
      TIdMessage message;
      ReceiveMessage(c.message, message);
      const Lines shown = MessageTextLines(message);
      EXPECT_EQ(c.bodyLinesShown, std::count(shown.begin(), shown.end(), "a line of the body"));
      EXPECT_EQ(c.partTexts, std::count(shown.begin(), shown.end(), "part"));
      // Body lines, when shown, come after all part texts, so the last shown line is one of them.
      if (c.bodyLinesShown > 0) {
        EXPECT_EQ("a line of the body", shown.back());
      }
    }
  }
}

// The multipart that would open one level past the nesting limit holds the
// levels inside it as its lines, and they are shown.
TEST(WholeMessageView, LevelsPastTheNestingLimitAreShown) {
  std::string text = "Content-Type: multipart/mixed; boundary=b0\n\n";
  // Two levels past kMaxPartDepth, so at least one multipart opens beyond the limit. No closing
  // delimiters are written.
  const int levels = kMaxPartDepth + 2;
  for (int i = 0; i < levels; ++i)
    text += "--b" + std::to_string(i) + "\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i + 1) + "\n\n";
  text += "--b" + std::to_string(levels) + "\nContent-Type: text/plain\n\nthe innermost text\n";
  TIdMessage message;
  ReceiveMessage(text, message);
  // LimitReached records that the nesting limit cut the parse.
  ASSERT_TRUE(message.LimitReached);
  const Lines shown = MessageTextLines(message);
  // Exactly once: the innermost text is shown as a line of the cut multipart and nowhere else.
  EXPECT_EQ(1, std::count(shown.begin(), shown.end(), "the innermost text"));
}

// A multipart/digest part without a Content-Type is a message.
TEST(WholeMessageView, DigestPartsDefaultToMessages) {
  ScopedTempDir temp;
  const std::string path = temp.Path() + "digest.eml";
  std::ofstream(path, std::ios::binary)
      << "Content-Type: multipart/digest; boundary=D\n\n--D\n\nFrom: b@example.org\nSubject: one\n\nfirst\n"
         "--D\nContent-Type: text/plain\n\nplain\n--D--\n";
  TIdMessage message;
  ReadMessageFile(path, message);
  ASSERT_EQ(2, message.Parts.Count());
  // The untyped part takes the digest default, message/rfc822, while the typed second part keeps
  // its own type.
  EXPECT_EQ("message/rfc822", message.Parts[0].ContentType());
  EXPECT_EQ("text/plain", message.Parts[1].ContentType());
}

}  // namespace

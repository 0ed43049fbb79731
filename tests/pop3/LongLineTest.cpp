// Message content of any line length over a real connection: lines around
// the reply line limit, a line of a megabyte, a Base64 attachment on one
// line, long header lines, and header fields past their bound. Each message
// reads whole and exact, and the next message on the same connection still
// arrives in step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "coders/IdMessageCoder.h"
#include "headers/IdClasses.h"
#include "message/IdMessage.h"
#include "message/IdTextSpill.h"
#include "pop3/IdPOP3.h"
#include "support/MessageFixtures.h"
#include "support/Pop3Sessions.h"
#include "support/ScriptedPop3Server.h"

namespace {

using namespace pop3script;

constexpr std::size_t kLimit = TIdTCPConnection::kDefaultMaxLineLength;

// Printable bytes that differ from line to line and position to position, so
// a lost, doubled or moved byte shows.
std::string Pattern(std::size_t size, char seed) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('!' + (i * 7 + static_cast<unsigned char>(seed)) % 90);
  return text;
}

// The text of the message outside attachments, each line followed by LF:
// its body lines, then its text parts, held as lines or in a file (a large
// plain body moves into a text part of its own).
std::string TextOf(const TIdMessage& message) {
  std::string text;
  for (const std::string& line : message.Body) text += line + "\n";
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const auto* part = message.Parts.ItemAs<TIdText>(i);
    if (part == nullptr) continue;
    for (const std::string& line : part->TextLines) text += line + "\n";
    if (!part->SavedFilePath.empty())
      ReadTextFileLines(part->SavedFilePath, [&](std::string_view run) { text += run; });
  }
  return text;
}
const auto BodyOf = TextOf;

std::string AttachmentOf(const TIdMessage& message) {
  for (int i = 0; i < message.Parts.Count(); ++i)
    if (const auto* part = message.Parts.ItemAs<TIdAttachment>(i)) return AttachmentBytes(*part);
  return "(no attachment)";
}

struct Case {
  const char* name;
  std::string message;                                    // as stored; sent dot-stuffed with CR LF
  std::function<std::string(const TIdMessage&)> read;    // what the check looks at
  std::string expected;
};

std::string Multipart(const std::string& partHeader, const std::string& partBody) {
  return "Subject: parts\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" + partHeader +
         "\r\n\r\n" + partBody + "\r\n--b--\r\n";
}

std::vector<Case> LongLineCases() {
  std::vector<Case> cases;
  for (const std::size_t size : {kLimit - 1, kLimit, kLimit + 1}) {
    const std::string line = Pattern(size, 'a');
    cases.push_back({"plain body line of the reply limit -1, 0, +1", "Subject: s\r\n\r\n" + line + "\r\nend\r\n",
                     BodyOf, line + "\nend\n"});
  }
  const std::string mega = Pattern(1 << 20, 'm');
  cases.push_back({"plain body line of 1 MiB", "Subject: s\r\n\r\n" + mega + "\r\n", BodyOf, mega + "\n"});
  cases.push_back({"text part line of 1 MiB", Multipart("Content-Type: text/plain", mega), TextOf, mega + "\n"});
  // A dot at the front of a long line is dot-stuffed by the server and must
  // be unstuffed once, in the first piece only.
  const std::string dotted = "." + Pattern(200000, 'd');
  cases.push_back({"text part line of 200 KB starting with a dot", Multipart("Content-Type: text/plain", dotted),
                   TextOf, dotted + "\n"});
  const std::string binary = Pattern(18000, 'x');
  cases.push_back({"Base64 attachment on one 24 KB line",
                   Multipart("Content-Type: application/octet-stream; name=\"a.bin\"\r\n"
                             "Content-Transfer-Encoding: base64",
                             Base64Of(binary)),
                   AttachmentOf, binary});
  cases.push_back({"single-part Base64 body on one 24 KB line",
                   "Subject: s\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\n"
                   "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Of(binary) + "\r\n",
                   AttachmentOf, binary});
  // Quoted-printable: escapes and a soft line break fall anywhere in a line
  // that arrives in pieces; the trailing blanks of a line are dropped.
  std::string qp, qpText;
  for (int i = 0; i < 30000; ++i) {
    qp += "ab=3Dc=20d";
    qpText += "ab=c d";
  }
  cases.push_back({"quoted-printable line of 300 KB with a soft break and trailing blanks",
                   Multipart("Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable",
                             qp + "=\r\n" + qp + "   \t"),
                   TextOf, qpText + qpText + "\n"});
  const std::string subject = Pattern(20000, 's');
  cases.push_back({"header line of 20 KB", "Subject: " + subject + "\r\n\r\nbody\r\n",
                   [](const TIdMessage& m) { return m.Subject + "|" + BodyOf(m); }, subject + "|body\n"});
  // Past its bound a field is cut, its continuation lines dropped, and the
  // header and body after it still read.
  const std::string huge = Pattern(kMaxHeaderFieldBytes + 5000, 'h');
  cases.push_back({"header field over its bound", "Subject: " + huge + "\r\n more\r\nFrom: a@b.c\r\n\r\nbody\r\n",
                   [](const TIdMessage& m) {
                     return std::to_string(m.Subject.size()) + "|" + m.From.Address + "|" + BodyOf(m);
                   },
                   std::to_string(kMaxHeaderFieldBytes - 9) + "|a@b.c|body\n"});
  // A body that starts without its blank line: its first line ends the
  // header and is body text, whole whatever its length.
  const std::string firstBodyLine(kMaxHeaderFieldBytes + 5000, 'f');  // no colon in it
  cases.push_back({"first body line over a field's bound, the blank line left out",
                   "Subject: s\r\n" + firstBodyLine + "\r\nsecond\r\n",
                   [](const TIdMessage& m) { return m.Subject + "|" + BodyOf(m); },
                   "s|" + firstBodyLine + "\nsecond\n"});
  cases.push_back({"first body line over a field's bound that looks like a boundary",
                   "Content-Type: multipart/mixed; boundary=B\r\n--B" + firstBodyLine +
                       "\r\nnot a part\r\n--B\r\nContent-Type: text/plain\r\n\r\npart text\r\n--B--\r\n",
                   TextOf, "--B" + firstBodyLine + "\nnot a part\npart text\n"});
  const std::string partName = Pattern(kMaxHeaderFieldBytes, 'n');
  cases.push_back({"part header field over its bound",
                   Multipart("Content-Type: text/plain; x=\"" + partName + "\"\r\n " + partName +
                                 "\r\nContent-Disposition: attachment; filename=\"f.txt\"",
                             "content"),
                   [](const TIdMessage& m) {
                     const auto* part = m.Parts.Count() == 1 ? m.Parts.ItemAs<TIdAttachment>(0) : nullptr;
                     return part ? part->SuggestedName + "|" + AttachmentBytes(*part) : "?";
                   },
                   "f.txt|content"});  // the line break before the boundary is not content
  return cases;
}

const std::string kNextMessage = "Subject: next\r\n\r\nall is well\r\n";

TEST(LongLines, MessageContentOfAnyLineLengthReadsExactly) {
  ScopedTempDir temp;
  for (const Case& c : LongLineCases()) {
    SCOPED_TRACE(c.name);
    Pop3Script script = AfterLogin({Expect("RETR 1"), Say("+OK\r\n" + Pop3Lines(c.message)), Expect("RETR 2"),
                                    Say("+OK\r\n" + Pop3Lines(kNextMessage)), Expect("QUIT"), Say("+OK bye\r\n")});
    ScriptedPop3Server server(script);
    TIdPOP3 pop3;
    OpenLoggedIn(pop3, server, 10000);
    TIdMessage message;
    ASSERT_TRUE(pop3.FetchMessage(1, message));
    const std::string got = c.read(message);
    EXPECT_EQ(c.expected.size(), got.size());
    EXPECT_TRUE(c.expected == got) << "content differs";
    TIdMessage next;
    ASSERT_TRUE(pop3.FetchMessage(2, next));
    EXPECT_EQ("next", next.Subject);
    pop3.CloseSession();
    EXPECT_EQ("", server.Finish());
  }
}

TEST(LongLines, RawCaptureKeepsLongLinesExact) {
  const std::string line = Pattern(3 * kLimit + 17, 'r');
  Pop3Script script = AfterLogin({Expect("RETR 1"), Say("+OK\r\n" + Pop3Lines("..x\r\n" + line + "\r\n")),
                                  Expect("QUIT"), Say("+OK bye\r\n")});
  ScriptedPop3Server server(script);
  TIdPOP3 pop3;
  OpenLoggedIn(pop3, server);
  pop3.SendCommand("RETR 1", TIdPOP3::kReplyOK);
  TStringStream raw;
  EXPECT_EQ(2, pop3.CaptureLines(&raw, ".", true));
  EXPECT_TRUE("..x\r\n" + line + "\r\n" == raw.DataString());
  pop3.CloseSession();
  EXPECT_EQ("", server.Finish());
}

}  // namespace

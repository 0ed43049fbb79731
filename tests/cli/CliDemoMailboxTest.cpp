// The demo mailbox through every output of the command line: each message's
// subject, sender and text read right, in the plain and the JSON forms of
// list and open.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/common/DisplayText.h"
#include "cli/CliRun.h"
#include "headers/IdGlobal.h"
#include "headers/IdInternetDate.h"
#include "support/MessageFixtures.h"
#include "support/ScriptedPop3Server.h"
#include "support/TestData.h"

using namespace pop3script;

namespace {

// Expected values for one sample file as the command line shows them; every field is a UTF-8
// literal, and hour is only "HH:MM", completed into a full date by ShownDate.
struct DemoMessage {
  const char* file;
  const char* subject;
  const char* from;
  const char* hour;       // of the Date header, +0800
  const char* firstLine;  // the first line of the message's text
};

// Order matters: DemoListSession numbers the messages by their position here, so kDemo[i] is
// message i + 1 in the listing, and kDemo[4] is the nested-alternative sample the HTML test relies
// on.
const DemoMessage kDemo[] = {
    {"01-big5-plain.eml", "歡迎使用郵件閱讀器", "Chen Mei-Ling <meiling@example.tw>", "09:15", "您好："},
    {"02-big5-reply.eml", "Re: 會議時間 (2)", "Wang, Da-Wei <dawei@example.tw>", "10:30", "明天下午兩點開會。"},
    {"03-utf8-qp.eml", "Grüße 台北", "Jürgen Müller <juergen@example.de>", "11:05", "Grüße aus Taipei — 台北的問候"},
    {"04-picture.eml", "照片", "Lin Hsiao-Wen <hsiaowen@example.tw>", "12:40", "附件是一張照片。"},
    {"05-nested-alternative.eml", "Quarterly report", "Finance <finance@example.com>", "13:20",
     "Quarterly report attached. Totals: 100% = 42 €"},
    {"06-quoted-printable.eml", "Grüße mit quoted-printable", "QP Sender <qp@example.de>", "14:00",
     "Dies ist ein längerer Text, der mit quoted-printable kodiert ist und weiche Zeilenumbrüche enthält."},
    {"07-uuencode.eml", "uuencoded files", "Old Timer <uucp@example.org>", "15:10", "Two files follow, uuencoded."},
    {"08-xxencode.eml", "xxencoded file", "Old Timer <uucp@example.org>", "16:45", "An xxencoded block:"},
    {"09-base64-single.eml", "單一部分", "Base64 <b64@example.tw>", "17:30", "單一部分的 Base64 內文。"},
};

std::string DemoFile(const DemoMessage& demo) { return TestDataPath(std::string("samples/") + demo.file); }

// The expected date column is produced by the same DateTimeText the listing uses, not hard-coded:
// "09:15" becomes "Wed, 16 Dec 2026 09:15:00 +0800" before being parsed and formatted, so the list
// test passes only if each sample's Date header gives that same moment.
std::string ShownDate(const DemoMessage& demo) {
  return DateTimeText(ParseInternetDate(std::string("Wed, 16 Dec 2026 ") + demo.hour + ":00 +0800"));
}

TEST_F(CliTest, DemoMailboxOpensRightAsTextAndJson) {
  for (const DemoMessage& demo : kDemo) {
    SCOPED_TRACE(demo.file);
    const TCliResult text = RunCli({"open", DemoFile(demo)});
    ASSERT_EQ(0, text.Status) << text.Err;
    // find returning 0 means the output begins with the Subject line followed directly by the From
    // line, so position and order are checked, not just presence.
    EXPECT_EQ(0u, text.Out.find(std::string("Subject: ") + demo.subject + "\nFrom: " + demo.from + "\n")) << text.Out;
    // The leading "\n\n" puts the first text line right after a blank line, and the trailing "\n"
    // makes it a whole line rather than a prefix of a longer one.
    EXPECT_NE(std::string::npos, text.Out.find(std::string("\n\n") + demo.firstLine + "\n")) << text.Out;

    const TCliResult json = RunCli({"--json", "open", DemoFile(demo)});
    ASSERT_EQ(0, json.Status) << json.Err;
    const nlohmann::json shown = nlohmann::json::parse(json.Out);
    EXPECT_EQ(demo.subject, shown.at("subject"));
    EXPECT_EQ(demo.from, shown.at("from"));
    // Guards the [0] below: on an empty body the loop stops here for this sample instead of
    // indexing past the end.
    ASSERT_FALSE(shown.at("body").empty());
    EXPECT_EQ(demo.firstLine, shown.at("body")[0]);
  }
}

TEST_F(CliTest, DemoMailboxHtmlAlternativeIsNotShown) {
  // The body must be exactly the one plain line, so nothing from the HTML alternative may add
  // lines to it.
  const TCliResult json = RunCli({"--json", "open", DemoFile(kDemo[4])});
  ASSERT_EQ(0, json.Status) << json.Err;
  EXPECT_EQ(std::vector<std::string>{kDemo[4].firstLine}, nlohmann::json::parse(json.Out).at("body"));
}

// A POP3 session serving the headers of the demo mailbox to TOP n 0.
Pop3Script DemoListSession() {
  // STAT reports kDemo's length as the count, with 0 as the total octets.
  Pop3Script script = LoggedInSession({Expect("STAT"), Say(Format("+OK %zu 0\r\n", std::size(kDemo)))}, false);
  std::string sizes = "+OK\r\n";
  Pop3Script headers;
  int number = 0;
  for (const DemoMessage& demo : kDemo) {
    const std::string message = ReadFileBytes(DemoFile(demo));
    // The header runs up to the first CRLF CRLF; the + 2 keeps the last header line's CRLF and
    // drops the blank line, which needs the sample files to use CRLF endings.
    const std::string header = message.substr(0, message.find("\r\n\r\n") + 2);
    ++number;
    // LIST sizes are the files' byte lengths, which the text listing's size column is checked
    // against.
    sizes += Format("%d %zu\r\n", number, message.size());
    headers.push_back(Expect(Format("TOP %d 0", number)));
    // A reply to TOP n 0 carries only the header, as a server sends it when asked for zero body
    // lines.
    headers.push_back(Say("+OK\r\n" + Pop3Lines(header)));
  }
  script.push_back(Expect("LIST"));
  script.push_back(Say(sizes + ".\r\n"));
  // Every TOP exchange follows LIST, in number order, so the client must ask for the headers 1..n
  // only after reading the sizes.
  script.insert(script.end(), headers.begin(), headers.end());
  script.push_back(Expect("QUIT"));
  script.push_back(Say("+OK bye\r\n"));
  return script;
}

TEST_F(CliTest, DemoMailboxListsRightAsTextAndJson) {
  // Two identical sessions, the first for the text run and the second for the JSON run.
  ScriptedPop3Server server({DemoListSession(), DemoListSession()});
  const TCliResult text = RunCli(Against(server.Port(), {"list"}));
  ASSERT_EQ(0, text.Status) << text.Err;
  const TCliResult json = RunCli(Against(server.Port(), {"--json", "list"}));
  ASSERT_EQ(0, json.Status) << json.Err;
  const nlohmann::json rows = nlohmann::json::parse(json.Out);
  ASSERT_EQ(std::size(kDemo), rows.size());
  // Offset into the text output; each expected row is taken in turn from here, so the rows must be
  // contiguous, in order and start at offset 0.
  std::size_t line = 0;
  for (std::size_t i = 0; i < std::size(kDemo); ++i) {
    const DemoMessage& demo = kDemo[i];
    SCOPED_TRACE(demo.file);
    const std::size_t size = ReadFileBytes(DemoFile(demo)).size();
    // For example, message 1 of 2048 bytes starts as "  1     2048  ", followed by the date, two
    // spaces, the sender, two spaces and the subject.
    const std::string expected = Format("%3zu %8zu  ", i + 1, size) + ShownDate(demo) + "  " + demo.from + "  " +
                                 demo.subject + "\n";
    EXPECT_EQ(expected, text.Out.substr(line, expected.size()));
    line += expected.size();
    EXPECT_EQ(demo.subject, rows[i].at("subject"));
    EXPECT_EQ(demo.from, rows[i].at("from"));
  }
  EXPECT_EQ("", server.Finish());
}

}  // namespace

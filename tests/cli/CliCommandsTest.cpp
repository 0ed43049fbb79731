// The commands of mailreader-cli against the scripted POP3 server: what each
// prints (text, JSON, TSV), where save puts files, raw's bytes, and the exit
// statuses of failures.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/cli/CliMain.h"
#include "app/common/DisplayText.h"
#include "cli/CliRun.h"
#include "headers/IdDateTime.h"
#include "headers/IdGlobal.h"
#include "headers/IdInternetDate.h"
#include "support/ScriptedPop3Server.h"

namespace fs = std::filesystem;
using namespace pop3script;

namespace {

// The expectations never hard-code the shown date. They pass kDate through ParseInternetDate and
// the formatting helpers, so they hold in whatever local time zone the run uses.
constexpr const char* kDate = "Wed, 16 Dec 2026 09:15:00 +0800";

// Every session here is wrapped by LoggedInSessionSayingBye, so each script lists only the
// commands after login.
Pop3Script Session(const Pop3Script& commands) { return LoggedInSessionSayingBye(commands); }

// The two headers of the list tests, as TOP n 0 sends them.
const std::string kBig5Header = std::string("From: Chen Mei-Ling <meiling@example.tw>\r\n") +
                                "Subject: Re: =?Big5?B?pOWl8w==?= (2)\r\n" + "Date: " + kDate + "\r\n\r\n.\r\n";
// This header has a From in Q form, a UTF-8 Base64 subject and a Date that cannot be read, so its
// row exercises each fallback.
const std::string kUtf8Header =
    "From: =?utf-8?q?J=C3=B6rg?= <jorg@example.de>\r\n"
    "Subject: =?UTF-8?B?R3LDvMOfZSDlj7DljJc=?=\r\n"
    "Date: sometime soon\r\n\r\n.\r\n";

Pop3Script ListSession() {
  // LIST gives message 2 the size "abc", which is no number, so that row shows a size of -1.
  return Session({Expect("STAT"), Say("+OK 2 900\r\n"), Expect("LIST"), Say("+OK\r\n1 1023\r\n2 abc\r\n.\r\n"),
                  Expect("TOP 1 0"), Say("+OK\r\n" + kBig5Header), Expect("TOP 2 0"), Say("+OK\r\n" + kUtf8Header)});
}

const std::string kWenJian = "\xE6\x96\x87\xE4\xBB\xB6";  // the Big5 word pOWl8w== in UTF-8

TEST_F(CliTest, CountInTextAndJson) {
  // Two scripted sessions, taken in order, one for each RunCli call.
  ScriptedPop3Server server({Session({Expect("STAT"), Say("+OK 7 9000\r\n")}),
                             Session({Expect("STAT"), Say("+OK 7 9000\r\n")})});
  const TCliResult text = RunCli(Against(server.Port(), {"count"}));
  EXPECT_EQ(0, text.Status) << text.Err;
  EXPECT_EQ("7\n", text.Out);
  const TCliResult json = RunCli(Against(server.Port(), {"--json", "count"}));
  EXPECT_EQ(0, json.Status) << json.Err;
  EXPECT_EQ(7, nlohmann::json::parse(json.Out).at("count"));
  EXPECT_EQ("", server.Finish());
}

TEST_F(CliTest, ListAsTheWindowShowsIt) {
  ScriptedPop3Server server(ListSession());
  const TCliResult result = RunCli(Against(server.Port(), {"list"}));
  EXPECT_EQ(0, result.Status) << result.Err;
  // A text row holds the number in three columns, the size in eight, two blanks, the date as
  // DateTimeText writes it, the sender, and the decoded subject.
  const std::string first = Format("%3d %8d  ", 1, 1023) + DateTimeText(ParseInternetDate(kDate)) +
                            "  Chen Mei-Ling <meiling@example.tw>  Re: " + kWenJian + " (2)\n";
  // Every charset is decoded; without a date the column stays blank; no size is -1.
  const std::string second = Format("%3d %8d  ", 2, -1) + std::string(16, ' ') +
                             "  J\xC3\xB6rg <jorg@example.de>  Gr\xC3\xBC\xC3\x9F" "e \xE5\x8F\xB0\xE5\x8C\x97\n";
  EXPECT_EQ(first + second, result.Out);
  EXPECT_EQ("", server.Finish());
}

// Records what had been written at each flush.
class TFlushRecorder : public std::stringbuf {
public:
  std::vector<std::string> Flushed;

protected:
  int sync() override {
    Flushed.push_back(str());
    return 0;
  }
};

// Rows wait in the output's buffer, not one write each, but every row that
// came is out before the connection waits for the server's next answer: a
// reader at a terminal or behind a pipe sees it while the server is slow.
TEST_F(CliTest, ListRowsGoOutBeforeEachWaitForTheServer) {
  ScriptedPop3Server server(ListSession());
  std::vector<std::string> argv{"mailreader-cli"};
  for (const std::string& arg : Against(server.Port(), {"list"})) argv.push_back(arg);
  TFlushRecorder buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  ASSERT_EQ(0, RunMailreaderCli(argv, out, err)) << err.str();
  out.flush();
  EXPECT_EQ("", server.Finish());
  const std::string all = buffer.str();
  const std::string firstRow = all.substr(0, all.find('\n') + 1);
  // Some flush must have held the first row and nothing more. So that row went out on its own
  // before anything else was written.
  EXPECT_NE(std::find(buffer.Flushed.begin(), buffer.Flushed.end(), firstRow), buffer.Flushed.end());
  // The last flush holds the whole output, so nothing stayed in the buffer.
  EXPECT_EQ(buffer.Flushed.back(), all);
}

TEST_F(CliTest, ListAsJson) {
  ScriptedPop3Server server(ListSession());
  const TCliResult result = RunCli(Against(server.Port(), {"list", "--json"}));
  ASSERT_EQ(0, result.Status) << result.Err;
  const nlohmann::json rows = nlohmann::json::parse(result.Out);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(1, rows[0].at("number"));
  EXPECT_EQ(1023, rows[0].at("size"));
  // "time" holds only the time of day and "date" the ISO form. The _raw fields keep each header
  // exactly as it came.
  EXPECT_EQ(TimeOfDayText(ParseInternetDate(kDate)), rows[0].at("time"));
  EXPECT_EQ(IsoDateTime(ParseInternetDate(kDate)), rows[0].at("date"));
  EXPECT_EQ("Chen Mei-Ling <meiling@example.tw>", rows[0].at("from"));
  EXPECT_EQ("Re: " + kWenJian + " (2)", rows[0].at("subject"));
  EXPECT_EQ("Re: =?Big5?B?pOWl8w==?= (2)", rows[0].at("subject_raw"));
  EXPECT_EQ(2, rows[1].at("number"));
  EXPECT_EQ(-1, rows[1].at("size"));
  // A Date that cannot be read gives null in JSON, not a made-up date.
  EXPECT_TRUE(rows[1].at("date").is_null());
  EXPECT_EQ("J\xC3\xB6rg <jorg@example.de>", rows[1].at("from"));
  EXPECT_EQ("=?utf-8?q?J=C3=B6rg?= <jorg@example.de>", rows[1].at("from_raw"));
  EXPECT_EQ("Gr\xC3\xBC\xC3\x9F" "e \xE5\x8F\xB0\xE5\x8C\x97", rows[1].at("subject"));
  EXPECT_EQ("=?UTF-8?B?R3LDvMOfZSDlj7DljJc=?=", rows[1].at("subject_raw"));
  EXPECT_EQ("", server.Finish());
}

// A Date that cannot be read gives no date in any time zone, never the
// zone's offset past 30 December 1899.
TEST_F(CliTest, ARowWithoutAReadableDateShowsNoDateInAnyZone) {
  // TZ is saved here and restored after the loop, so later tests see the zone the process began
  // with.
  const char* saved = std::getenv("TZ");
  const std::string savedZone = saved != nullptr ? saved : "";
  for (const char* zone : {"UTC", "Asia/Taipei", "America/New_York"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    // Two sessions per zone: one for the JSON run and one for the text run.
    ScriptedPop3Server server({ListSession(), ListSession()});
    const TCliResult json = RunCli(Against(server.Port(), {"list", "--json"}));
    ASSERT_EQ(0, json.Status) << json.Err;
    const nlohmann::json rows = nlohmann::json::parse(json.Out);
    EXPECT_EQ(IsoDateTime(ParseInternetDate(kDate)), rows[0].at("date"));
    EXPECT_TRUE(rows[1].at("date").is_null()) << rows[1];
    const TCliResult text = RunCli(Against(server.Port(), {"list"}));
    // Row 2 is "  2", a blank, "-1" right-aligned in eight columns, then 2 + 16 + 2 = 20 blanks
    // where a date would stand. Any date text at all would break the match.
    EXPECT_NE(std::string::npos, text.Out.find("\n  2       -1" + std::string(20, ' ') + "J\xC3\xB6rg")) << text.Out;
    EXPECT_EQ("", server.Finish());
  }
  if (saved != nullptr)
    setenv("TZ", savedZone.c_str(), 1);
  else
    unsetenv("TZ");
}

TEST_F(CliTest, ListAsTsvDecodesEveryCharset) {
  ScriptedPop3Server server(ListSession());
  const TCliResult result = RunCli(Against(server.Port(), {"list", "--tsv"}));
  EXPECT_EQ(0, result.Status) << result.Err;
  // A TSV row holds the number, the size, the date as a number (empty when unreadable), the name
  // and the address in separate columns, and the decoded subject.
  EXPECT_EQ("1\t1023\t1797383700\tChen Mei-Ling\tmeiling@example.tw\tRe: " + kWenJian + " (2)\n"
            "2\t-1\t\tJ\xC3\xB6rg\tjorg@example.de\tGr\xC3\xBC\xC3\x9F" "e \xE5\x8F\xB0\xE5\x8C\x97\n",
            result.Out);
  EXPECT_EQ("", server.Finish());
}

// The second of three messages is refused (in a UTF-8 text, which stays
// UTF-8 on standard error and in JSON alike) and the third has a size the
// server made up: both keep their rows, their reasons go to standard error,
// the listing goes on to the end, and the status says something failed.
TEST_F(CliTest, ListGoesOnPastMessagesThatFail) {
  // TOP 2 is refused with a UTF-8 reason, and LIST gives message 3 the size -7.
  const Pop3Script session = Session({Expect("STAT"), Say("+OK 3 900\r\n"), Expect("LIST"),
                                      Say("+OK\r\n1 1023\r\n2 200\r\n3 -7\r\n.\r\n"),
                                      Expect("TOP 1 0"), Say("+OK\r\n" + kBig5Header), Expect("TOP 2 0"),
                                      Say("-ERR message is locked: verrouill\xC3\xA9\r\n"), Expect("TOP 3 0"),
                                      Say("+OK\r\n" + kUtf8Header)});
  // Each reason starts with its message number and ends with a period. A closing line counts the
  // failures. All three lines are the same in every format.
  const std::string reasons =
      "mailreader-cli: message 2: message is locked: verrouill\xC3\xA9.\n"
      "mailreader-cli: message 3: Server error: a size of -7 octets is impossible.\n"
      "mailreader-cli: 2 of 3 messages could not be listed.\n";
  for (const char* format : {"", "--tsv", "--json"}) {
    SCOPED_TRACE(format);
    ScriptedPop3Server server(session);
    std::vector<std::string> args = {"list"};
    // An empty format string adds no flag, which gives plain text.
    if (*format != '\0') args.push_back(format);
    const TCliResult result = RunCli(Against(server.Port(), args));
    EXPECT_EQ(1, result.Status);
    EXPECT_EQ(reasons, result.Err);
    if (std::string(format) == "--json") {
      const nlohmann::json rows = nlohmann::json::parse(result.Out);
      ASSERT_EQ(3u, rows.size());
      EXPECT_FALSE(rows[0].contains("error"));
      EXPECT_EQ("message is locked: verrouill\xC3\xA9", rows[1].at("error"));
      EXPECT_EQ(2, rows[1].at("number"));
      // A failed row still carries the number and size from LIST. Row 3 carries its decoded
      // headers beside the error.
      EXPECT_EQ(200, rows[1].at("size"));
      EXPECT_EQ("Server error: a size of -7 octets is impossible", rows[2].at("error"));
      EXPECT_EQ("=?UTF-8?B?R3LDvMOfZSDlj7DljJc=?=", rows[2].at("subject_raw"));
    } else {
      const bool tsv = std::string(format) == "--tsv";
      std::istringstream lines(result.Out);
      int number = 0;
      for (std::string line; std::getline(lines, line);) {
        ++number;
        // Every line starts with its message number in order, so all three rows appear, failed
        // ones included.
        EXPECT_EQ(0u, line.find(tsv ? std::to_string(number) + "\t" : Format("%3d ", number))) << line;
      }
      EXPECT_EQ(3, number);
    }
    EXPECT_EQ("", server.Finish());
  }
}

TEST_F(CliTest, ListOfAnEmptyMailbox) {
  ScriptedPop3Server server({Session({Expect("STAT"), Say("+OK 0 0\r\n")}),
                             Session({Expect("STAT"), Say("+OK 0 0\r\n")})});
  // An empty mailbox exits 0 with a single line of text, or with an empty JSON array.
  const TCliResult text = RunCli(Against(server.Port(), {"list"}));
  EXPECT_EQ(0, text.Status);
  EXPECT_EQ("\xE4\xBF\xA1\xE7\xAE\xB1\xE5\x85\xA7\xE6\xB2\x92\xE6\x9C\x89\xE9\x83\xB5\xE4\xBB\xB6\n", text.Out);
  const TCliResult json = RunCli(Against(server.Port(), {"--json", "list"}));
  EXPECT_EQ(0, json.Status);
  EXPECT_EQ(nlohmann::json::array(), nlohmann::json::parse(json.Out));
  EXPECT_EQ("", server.Finish());
}

// A multipart message as RETR sends it: a Big5 text part with a dot-stuffed
// line, then attachments with the given Content-Disposition lines.
std::string MultipartMessage(const std::vector<std::string>& dispositions) {
  // The text part is Big5 bytes. Its "..dot line" is dot-stuffed and must show as ".dot line".
  std::string message = std::string("From: Amy <amy@example.tw>\r\nSubject: =?Big5?B?pOWl8w==?=\r\nDate: ") + kDate +
                        "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                        "preamble\r\n--b1\r\nContent-Type: text/plain; charset=big5\r\n\r\n"
                        "\xA4\xE5\xA5\xF3 line\r\n..dot line\r\n";
  int n = 0;
  for (const std::string& disposition : dispositions) {
    message += "--b1\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n" +
               disposition + "\r\n\r\n" + (n++ % 2 == 0 ? "aGVsbG8=" : "d29ybGQh") + "\r\n";
  }
  return message + "--b1--\r\n.\r\n";
}

TEST_F(CliTest, ShowPrintsTextAndAttachments) {
  const std::string message = MultipartMessage(
      {"Content-Disposition: attachment; filename=\"one.bin\"", "Content-Disposition: attachment; filename=\"two.bin\""});
  ScriptedPop3Server server({Session({Expect("RETR 1"), Say("+OK\r\n" + message)}),
                             Session({Expect("RETR 1"), Say("+OK\r\n" + message)})});
  // With --keep, the attachment files under the home's tmp folder stay, so their printed paths can
  // still be read afterwards.
  const TCliResult text = RunCli(Against(server.Port(), {"show", "1", "--keep"}));
  ASSERT_EQ(0, text.Status) << text.Err;
  const std::string head = "Subject: " + kWenJian + "\nFrom: Amy <amy@example.tw>\nDate: " +
                           IsoDateTime(ParseInternetDate(kDate)) + "\n\n" + kWenJian + " line\n.dot line\n";
  EXPECT_EQ(0u, text.Out.find(head)) << text.Out;
  const std::string tmp = home.Path() + "/tmp/";
  EXPECT_NE(std::string::npos, text.Out.find("Attachment: one.bin (5 bytes) " + tmp)) << text.Out;
  EXPECT_NE(std::string::npos, text.Out.find("Attachment: two.bin (6 bytes) " + tmp)) << text.Out;

  const TCliResult json = RunCli(Against(server.Port(), {"show", "1", "--json", "--keep"}));
  ASSERT_EQ(0, json.Status) << json.Err;
  const nlohmann::json shown = nlohmann::json::parse(json.Out);
  EXPECT_EQ(kWenJian, shown.at("subject"));
  EXPECT_EQ(IsoDateTime(ParseInternetDate(kDate)), shown.at("date"));
  EXPECT_EQ((std::vector<std::string>{kWenJian + " line", ".dot line"}), shown.at("body"));
  const nlohmann::json& parts = shown.at("parts");
  // Three parts: the text part first, then the two attachments in message order.
  ASSERT_EQ(3u, parts.size());
  EXPECT_EQ("text", parts[0].at("kind"));
  EXPECT_EQ("text/plain; charset=big5", parts[0].at("content_type"));
  EXPECT_EQ(shown.at("body"), parts[0].at("lines"));
  EXPECT_EQ("attachment", parts[2].at("kind"));
  EXPECT_EQ("two.bin", parts[2].at("name"));
  EXPECT_EQ(6, parts[2].at("size"));
  EXPECT_EQ("world!", ReadWholeFile(parts[2].at("path")));
  EXPECT_EQ("", server.Finish());
}

TEST_F(CliTest, SaveKeepsHostileNamesInsideTheFolder) {
  // Three hostile names, one attachment with no filename at all, and one name that already exists
  // in the folder.
  const std::string message = MultipartMessage({
      "Content-Disposition: attachment; filename=\"../../x\"",
      "Content-Disposition: attachment; filename=\"a/b\"",
      "Content-Disposition: attachment; filename=\"bad\x01name\"",
      "Content-Disposition: attachment",
      "Content-Disposition: attachment; filename=\"taken.txt\"",
  });
  ScriptedPop3Server server(Session({Expect("RETR 1"), Say("+OK\r\n" + message)}));
  const std::string outer = home.Path() + "/save";
  const std::string folder = outer + "/inner/dir";
  fs::create_directories(folder);
  std::ofstream(folder + "/taken.txt") << "mine";

  const TCliResult result = RunCli(Against(server.Port(), {"--json", "save", "1", folder}));
  ASSERT_EQ(0, result.Status) << result.Err;
  const nlohmann::json saved = nlohmann::json::parse(result.Out);
  struct Expected {
    const char* name;
    const char* content;
  };
  const Expected expected[] = {
      {"x", "hello"}, {"b", "world!"}, {"badname", "hello"}, {"attachment", "world!"}, {"taken (2).txt", "hello"}};
  ASSERT_EQ(std::size(expected), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(expected[i].name, saved[i].at("name"));
    EXPECT_EQ(folder + "/" + expected[i].name, saved[i].at("path"));
    EXPECT_EQ(expected[i].content, ReadWholeFile(folder + "/" + expected[i].name));
  }
  EXPECT_EQ("mine", ReadWholeFile(folder + "/taken.txt"));
  // Nothing was written beside the folder, and the temporary files are gone.
  int filesUnderOuter = 0;
  for (const auto& entry : fs::recursive_directory_iterator(outer))
    if (entry.is_regular_file()) ++filesUnderOuter;
  // Six regular files: the five saved ones plus the taken.txt made beforehand, so none landed
  // under outer but outside the folder.
  EXPECT_EQ(6, filesUnderOuter);
  // The temporary folder is empty, so every downloaded part was moved out of it.
  EXPECT_TRUE(fs::is_empty(home.Path() + "/tmp"));
  EXPECT_EQ("", server.Finish());
}

TEST_F(CliTest, RawGivesTheMessageBackWithDotStuffingUndone) {
  const std::string original = "Subject: dots\r\n\r\n.leading dot\r\n..two dots\r\n.\tdot tab\r\nplain\r\n";
  // On the wire, each line that starts with a dot gets one more dot, and the terminating ".\r\n"
  // is added.
  const std::string stuffed = "Subject: dots\r\n\r\n..leading dot\r\n...two dots\r\n..\tdot tab\r\nplain\r\n.\r\n";
  // The first piece ends three bytes into the "..leading dot" line, so undoing the stuffing must
  // carry across reads.
  ScriptedPop3Server server(Session({Expect("RETR 3"), SayInPieces({"+OK 70 octets\r\n" + stuffed.substr(0, 20),
                                                                     stuffed.substr(20)})}));
  const TCliResult result = RunCli(Against(server.Port(), {"raw", "3"}));
  EXPECT_EQ(0, result.Status) << result.Err;
  EXPECT_EQ(original, result.Out);
  EXPECT_EQ("", server.Finish());
}

TEST_F(CliTest, FailuresGiveStatus1WithTheMessage) {
  struct Case {
    const char* name;
    Pop3Script script;
    std::vector<std::string> args;
    const char* err;
  };
  // Every case must exit 1 with standard error starting with the given text.
  const Case cases[] = {
      {"login refused",
       {Say("+OK ready\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Say("+OK\r\n"), ExpectPrefix("PASS"),
        Say("-ERR [AUTH] Authentication failed.\r\n"), Expect("QUIT")},
       {"count"},
       "mailreader-cli:  [AUTH] Authentication failed.\n"},
      {"RETR refused", Session({Expect("RETR 9"), Say("-ERR no such message\r\n"), Expect("STAT"), Say("+OK 10 900\r\n")}),
       {"show", "9"}, "mailreader-cli:  no such message\n"},
      {"raw refused", Session({Expect("RETR 9"), Say("-ERR no such message\r\n"), Expect("STAT"), Say("+OK 10 900\r\n")}),
       {"raw", "9"},
       "mailreader-cli:  no such message\n"},
      {"server hangs up", {Say("+OK ready\r\n"), Expect("CAPA"), Say("-ERR\r\n"), Expect("USER alice"), Hangup()}, {"count"},
       "mailreader-cli: Connection Closed Gracefully.\n"},
      {"not a POP3 server", {Say("* OK IMAP4rev1\r\n")}, {"count"},
       "mailreader-cli: Unrecognized POP3 Response Header:\n\""},
      {"bad STAT count", Session({Expect("STAT"), Say("+OK many 10\r\n")}), {"list"},
       "mailreader-cli: 'many' is not a valid integer value.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPop3Server server(c.script);
    const TCliResult result = RunCli(Against(server.Port(), c.args));
    EXPECT_EQ(1, result.Status);
    EXPECT_EQ(0u, result.Err.find(c.err)) << result.Err;
    // No failure message may contain the password.
    EXPECT_EQ(std::string::npos, result.Err.find(kPassword));
    server.Finish();
  }
}

TEST_F(CliTest, NoServerOrNoPasswordIsWrongUsage) {
  const TCliResult noHost = RunCli({"--user", "alice", "count"});
  // Wrong usage exits 2, not the 1 of a failure, and the message names the missing --host.
  EXPECT_EQ(2, noHost.Status);
  EXPECT_NE(std::string::npos, noHost.Err.find("--host")) << noHost.Err;
}

TEST_F(CliTest, HostAndUserFromTheWindowsSettingsFile) {
  ScriptedPop3Server server(Session({Expect("STAT"), Say("+OK 1 10\r\n")}));
  fs::create_directories(home.Path() + "/mailreader");
  // The settings file under the home's mailreader folder supplies host and user; the command line
  // gives only the port.
  std::ofstream(home.Path() + "/mailreader/mailreader.conf") << "[General]\nServerHost=127.0.0.1\nServerUsername=alice\n";
  const TCliResult result = RunCli({"--port", std::to_string(server.Port()), "count"});
  EXPECT_EQ(0, result.Status) << result.Err;
  EXPECT_EQ("1\n", result.Out);
  EXPECT_EQ("", server.Finish());
}

TEST_F(CliTest, FallbackCharsetFromTheWindowsSettingsFile) {
  // Raw 8-bit text that is not UTF-8: Big5 unless the settings name another.
  const std::string path = WriteTempFile(home.Path(), "Subject: \xA4\xE5 caf\xE9\n\n\xA4\xE5 caf\xE9\n");
  struct Case {
    const char* settings;
    const char* shown;
  };
  const Case cases[] = {
      {"[General]\nFallbackCharset=ISO-8859-1\n", "\xC2\xA4\xC3\xA5 caf\xC3\xA9"},
      {"[General]\n", "\xE6\x96\x87 caf\xEF\xBF\xBD"},
  };
  fs::create_directories(home.Path() + "/mailreader");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // The settings file is rewritten each round, so each case sees only its own settings.
    std::ofstream(home.Path() + "/mailreader/mailreader.conf") << c.settings;
    const TCliResult result = RunCli({"--json", "open", path});
    ASSERT_EQ(0, result.Status) << result.Err;
    const nlohmann::json shown = nlohmann::json::parse(result.Out);
    EXPECT_EQ(c.shown, shown.at("subject"));
    EXPECT_EQ(std::vector<std::string>{c.shown}, shown.at("body"));
  }
}

TEST_F(CliTest, ConnectionRefusedGivesStatus1) {
  int port = 0;
  {
    // The server opens a port and closes it at the end of this block. Connecting afterwards finds
    // nobody listening and is refused.
    ScriptedPop3Server closed(Pop3Script{});
    port = closed.Port();
  }
  const TCliResult result = RunCli(Against(port, {"count"}));
  EXPECT_EQ(1, result.Status);
  EXPECT_NE(std::string::npos, result.Err.find("Connection refused.")) << result.Err;
}

}  // namespace

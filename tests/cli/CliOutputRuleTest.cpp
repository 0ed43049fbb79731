// Hostile messages through every text output of mailreader-cli: nothing that
// steers a terminal gets out raw, while --json keeps the exact text.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "cli/CliRun.h"
#include "platform/IdCharset.h"
#include "support/ScriptedPop3Server.h"

using namespace pop3script;

namespace {

// A subject with an OSC 52 clipboard write, a right-to-left override and a
// C1 CSI, all hidden in an encoded word.
const std::string kSubject = "Hi \x1b]52;c;ZXZpbA==\x07 \xe2\x80\xaegpj.exe \xc2\x9b" "31m";
const std::string kSubjectWord = "=?utf-8?b?SGkgG101MjtjO1pYWnBiQT09ByDigK5ncGouZXhlIMKbMzFt?=";

// Raw controls in the header, an encoded one in the name; a Latin-1 body
// whose byte 0x9B becomes the C1 control U+009B only after conversion; an
// attachment whose name carries an OSC 8 link and an override.
const std::string kHeader =
    "From: =?utf-8?q?Evil=1B[2J_=E2=80=AE?= <evil@example.org>\r\n"
    "Subject: " + kSubjectWord + "\r\n"
    "X-Raw: x\r\n"
    "Date: Wed, 16 Dec 2026 09:15:00 +0800\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n";
const std::string kBody =
    "--b\r\n"
    "Content-Type: text/plain; charset=iso-8859-1\r\n\r\n"
    "line \x1b[31mred\x1b[0m \x9b" "2J bell\x07 del\x7f\r\n"
    "--b\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"=?utf-8?q?a=1B]8;;http://x=07b=E2=80=AEtxt.exe?=\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\n"
    "aGVsbG8=\r\n"
    "--b--\r\n";
const std::string kRawSubjectHeader = "From: x@example.org\r\nSubject: raw \x1b[2J\x1b[H\x9b" "c\r\n";

// What no terminal text may hold: a C0 control but tab and line feed, DEL,
// a C1 control, a bidi embedding, override or isolate, or broken UTF-8.
std::string SteeringIn(const std::string& text) {
  if (!IsValidUtf8(text)) return "invalid UTF-8";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const auto next = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) return "byte " + std::to_string(b) + " at " + std::to_string(i);
    if (b == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) return "C1 at " + std::to_string(i);
    if (b == 0xE2 && next(1) == 0x80 && next(2) >= 0xAA && next(2) <= 0xAE) return "bidi at " + std::to_string(i);
    if (b == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) return "isolate at " + std::to_string(i);
  }
  return "";
}

TEST_F(CliTest, NoSteeringCharacterReachesATerminalThroughAnyOutput) {
  const std::string message = kHeader + "\r\n" + kBody;
  const std::string file = WriteTempFile(home.Path(), message);
  const std::string folder = home.Path() + "/saved";
  const Pop3Script list = {Expect("STAT"), Say("+OK 2 900\r\n"), Expect("LIST"), Say("+OK\r\n1 500\r\n2 90\r\n.\r\n"),
                           Expect("TOP 1 0"), Say("+OK\r\n" + kHeader + "\r\n.\r\n"),
                           Expect("TOP 2 0"), Say("+OK\r\n" + kRawSubjectHeader + "\r\n.\r\n")};
  const Pop3Script retr = {Expect("RETR 1"), Say("+OK\r\n" + message + ".\r\n")};
  struct Case {
    const char* name;
    Pop3Script script;  // empty: no server
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"list", LoggedInSession(list), {"list"}, 0},
      {"list --tsv", LoggedInSession(list), {"list", "--tsv"}, 0},
      {"show", LoggedInSession(retr), {"show", "1", "--keep"}, 0},
      {"save", LoggedInSession(retr), {"save", "1", folder}, 0},
      {"open", {}, {"open", file}, 0},
      {"extract", {}, {"extract", file, folder}, 0},
      {"a server's -ERR", LoggedInSession({Expect("RETR 1"), Say("-ERR \x1b]52;c;ZXZpbA==\x07 \x9b" "2J gone\r\n"),
                                   Expect("STAT"), Say("+OK 1 10\r\n")}),
       {"show", "1"}, 1},
      {"a greeting's -ERR", {Say("-ERR \x1b[2J\xe2\x80\xae busy\r\n"), Expect("QUIT")}, {"count"}, 1},
      {"a command word", {}, {"\x1b[2Jfrob"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = RunWithServer(c.script, c.args);
    EXPECT_EQ(c.status, result.Status) << result.Err;
    EXPECT_EQ("", SteeringIn(result.Out)) << result.Out;
    EXPECT_EQ("", SteeringIn(result.Err)) << result.Err;
    EXPECT_NE(c.status == 0 ? result.Out.size() : result.Err.size(), 0u);
  }
  for (const auto& entry : std::filesystem::directory_iterator(home.Path() + "/tmp"))
    std::filesystem::remove(entry.path());  // the files show --keep kept
}

TEST_F(CliTest, EscapesAreVisibleAndJsonKeepsTheExactText) {
  const std::string file = WriteTempFile(home.Path(), kHeader + "\r\n" + kBody);
  const TCliResult text = RunCli({"open", file});
  ASSERT_EQ(0, text.Status) << text.Err;
  EXPECT_NE(std::string::npos, text.Out.find("Subject: Hi \\x1b]52;c;ZXZpbA==\\x07 \\u202egpj.exe \\u009b31m\n"))
      << text.Out;
  EXPECT_NE(std::string::npos, text.Out.find("line \\x1b[31mred\\x1b[0m \\u009b2J bell\\x07 del\\x7f\n"))
      << text.Out;

  const TCliResult json = RunCli({"--json", "open", file});
  ASSERT_EQ(0, json.Status) << json.Err;
  EXPECT_EQ(std::string::npos, json.Out.find('\x1b')) << "controls are escaped as JSON escapes them";
  const nlohmann::json shown = nlohmann::json::parse(json.Out);
  EXPECT_EQ(kSubject, shown.at("subject"));
  EXPECT_EQ("line \x1b[31mred\x1b[0m \xc2\x9b" "2J bell\x07 del\x7f", shown.at("body").at(0));
}

TEST_F(CliTest, JsonStaysValidWithBrokenUtf8) {
  const std::string file =
      WriteTempFile(home.Path(), "Subject: =?utf-8?b?/w==?= \xff\xfe\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nbad \xc3\x28 end\r\n");
  const TCliResult json = RunCli({"--json", "open", file});
  ASSERT_EQ(0, json.Status) << json.Err;
  EXPECT_TRUE(IsValidUtf8(json.Out));
  EXPECT_TRUE(nlohmann::json::accept(json.Out)) << json.Out;
}

}  // namespace

// show and open of a message whose text is too large to be held as lines:
// the text (a plain body or a text part) streams to the output whole, as
// text and as JSON, and its temporary file goes with the program.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CliRun.h"
#include "headers/IdBudget.h"

namespace fs = std::filesystem;

namespace {

// Numbered UTF-8 lines, more of them than a text held as lines may have.
std::vector<std::string> NumberedLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kTextMemoryLines; ++i) lines.push_back("l\xC3\xA4ne " + std::to_string(i));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

TEST_F(CliTest, LargeTextsStreamToTheOutputWhole) {
  const std::vector<std::string> lines = NumberedLines();
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {
      {"plain body", "Subject: big\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + Joined(lines, "\r\n")},
      {"text part", "Subject: big\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                    "Content-Type: text/plain; charset=utf-8\r\n\r\n" + Joined(lines, "\r\n") + "--b--\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = home.Path() + "/big.eml";
    std::ofstream(file, std::ios::binary) << c.message;

    const TCliResult shown = RunCli({"open", file});
    ASSERT_EQ(0, shown.Status) << shown.Err;
    const std::string text = Joined(lines, "\n");
    const std::size_t at = shown.Out.find("\n\n");
    ASSERT_NE(std::string::npos, at);
    EXPECT_TRUE(shown.Out.compare(at + 2, text.size(), text) == 0) << "the whole text, in order";

    const TCliResult json = RunCli({"--json", "open", file});
    ASSERT_EQ(0, json.Status) << json.Err;
    const nlohmann::json view = nlohmann::json::parse(json.Out);
    EXPECT_EQ("big", view.at("subject"));
    EXPECT_TRUE(view.at("body") == nlohmann::json(lines));
    ASSERT_EQ(1u, view.at("parts").size());
    EXPECT_TRUE(view.at("parts")[0].at("lines") == nlohmann::json(lines));
    EXPECT_TRUE(fs::is_empty(home.Path() + "/tmp")) << "the text's file goes with the program";
  }
}

// The JSON of a text held in a file is written as it is read: no value of
// the message can move it elsewhere (a sender who writes a marker into a
// name), and a line longer than a block of the file stays one line.
TEST_F(CliTest, JsonOfATextInAFileKeepsEveryValueInItsPlace) {
  const std::vector<std::string> lines = NumberedLines();
  const std::string longLine(3 * kTextMemoryBytes / 2, 'a');
  struct Case {
    const char* name;
    std::string header;
    std::vector<std::string> text;
    std::string subject, from;
  };
  const Case cases[] = {
      {"markers in the names",
       "Subject: =?utf-8?q?=01mailreader-lines-0=01?=\r\nFrom: =?utf-8?q?=01mailreader-lines-1=01?= <a@example.org>\r\n",
       lines, "\x01mailreader-lines-0\x01", "\x01mailreader-lines-1\x01 <a@example.org>"},
      {"one line longer than a block", "Subject: long\r\nFrom: a@example.org\r\n", {longLine, "end"}, "long",
       "a@example.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = home.Path() + "/big.eml";
    std::ofstream(file, std::ios::binary)
        << c.header << "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
        << "Content-Type: text/plain; charset=utf-8\r\n\r\n" << Joined(c.text, "\r\n") << "--b--\r\n";
    const TCliResult json = RunCli({"--json", "open", file});
    ASSERT_EQ(0, json.Status) << json.Err;
    const nlohmann::json view = nlohmann::json::parse(json.Out);
    EXPECT_EQ(c.subject, view.at("subject"));
    EXPECT_EQ(c.from, view.at("from"));
    EXPECT_TRUE(view.at("body") == nlohmann::json(c.text));
    ASSERT_EQ(1u, view.at("parts").size());
    EXPECT_TRUE(view.at("parts")[0].at("lines") == nlohmann::json(c.text));
  }
}

}  // namespace

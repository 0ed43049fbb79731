// The command line: commands and their arguments, options before or after
// the command, and wrong usage reported with status 2.
#include "app/cli/CliOptions.h"

#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "app/cli/CliSettings.h"
#include "app/cli/IniFile.h"
#include "app/cli/ProgressBar.h"
#include "cli/CliTestFiles.h"

namespace {

// Puts the program name first, as argv holds it, so callers give only the arguments; standard
// output and error are both captured, and only the error text is handed back, and only when
// errText is given.
TParsedCommandLine Parse(std::vector<std::string> args, std::string* errText = nullptr) {
  args.insert(args.begin(), "mailreader-cli");
  std::ostringstream out, err;
  TParsedCommandLine parsed = ParseCommandLine(args, out, err);
  if (errText != nullptr) *errText = err.str();
  return parsed;
}

// Each case gives the command's arguments and the fields it should fill; fields a command does not
// take are expected as 0 or an empty string. For example, {"save", "2", "out dir"} gives Save,
// Number 2 and Dir "out dir": a folder name with a space arrives as one argument.
TEST(CliOptions, CommandsAndTheirArguments) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    TCliCommand command;
    int number;
    const char* file;
    const char* dir;
  };
  const Case cases[] = {
      {"count", {"count"}, TCliCommand::Count, 0, "", ""},
      {"list", {"list"}, TCliCommand::List, 0, "", ""},
      {"show", {"show", "3"}, TCliCommand::Show, 3, "", ""},
      {"save", {"save", "2", "out dir"}, TCliCommand::Save, 2, "", "out dir"},
      {"raw", {"raw", "12"}, TCliCommand::Raw, 12, "", ""},
      {"open", {"open", "/dev/null"}, TCliCommand::Open, 0, "/dev/null", ""},
      {"extract", {"extract", "/dev/null", "d"}, TCliCommand::Extract, 0, "/dev/null", "d"},
  };
  for (const Case& c : cases) {
    // Labels any failure below with the case's name, since every case runs in the same test.
    SCOPED_TRACE(c.name);
    const TParsedCommandLine parsed = Parse(c.args);
    // ASSERT leaves the whole test at the first case without options, because the checks after it
    // read through Options.
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ(c.command, parsed.Options->Command);
    EXPECT_EQ(c.number, parsed.Options->Number);
    EXPECT_EQ(c.file, parsed.Options->File);
    EXPECT_EQ(c.dir, parsed.Options->Dir);
  }
}

// The two argument lists hold the same options and differ only in whether "list" comes first or
// last, so both must give the same connection and output settings.
TEST(CliOptions, ConnectionOptionsBeforeOrAfterTheCommand) {
  for (const auto& args : {std::vector<std::string>{"--host", "mail.example", "--port", "1110", "--user", "amy",
                                                    "--apop", "--json", "list"},
                           std::vector<std::string>{"list", "--host", "mail.example", "--port", "1110", "--user",
                                                    "amy", "--apop", "--json"}}) {
    const TParsedCommandLine parsed = Parse(args);
    ASSERT_TRUE(parsed.Options);
    EXPECT_EQ("mail.example", parsed.Options->Connection.Host);
    EXPECT_EQ(1110, parsed.Options->Connection.Port);
    EXPECT_EQ("amy", parsed.Options->Connection.User);
    EXPECT_TRUE(parsed.Options->Connection.APOP);
    EXPECT_TRUE(parsed.Options->Json);
  }
  // Without --port or --apop the port stays 110 and APOP stays off; --tsv after the command sets
  // Tsv.
  const TParsedCommandLine defaults = Parse({"list", "--tsv"});
  ASSERT_TRUE(defaults.Options);
  EXPECT_EQ(110, defaults.Options->Connection.Port);
  EXPECT_FALSE(defaults.Options->Connection.APOP);
  EXPECT_TRUE(defaults.Options->Tsv);
}

// Every case must give no options, status 2 and an error carrying the "mailreader-cli: " prefix.
// The cases cover a file that does not exist for open, --tsv together with --json, and a second
// command word.
TEST(CliOptions, WrongUsageGivesStatus2WithAReason) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"no command", {}},
      {"unknown command", {"delete", "1"}},
      {"missing number", {"show"}},
      {"number not a number", {"show", "one"}},
      {"save without folder", {"save", "1"}},
      {"port out of range", {"--port", "70000", "count"}},
      {"unknown option", {"--password", "x", "count"}},
      {"missing message file", {"open", "/nonexistent/m.eml"}},
      {"tsv with json", {"--json", "list", "--tsv"}},
      {"two commands", {"count", "list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    const TParsedCommandLine parsed = Parse(c.args, &err);
    EXPECT_FALSE(parsed.Options);
    EXPECT_EQ(2, parsed.ExitStatus);
    // The captured error text is printed with any failure, so the reason the parser gave can be
    // read.
    EXPECT_NE(std::string::npos, err.find("mailreader-cli: ")) << err;
  }
}

// --help gives no options, like wrong usage, but status 0, so the caller ends without running a
// command and without reporting an error.
TEST(CliOptions, HelpIsNoError) {
  const TParsedCommandLine parsed = Parse({"--help"});
  EXPECT_FALSE(parsed.Options);
  EXPECT_EQ(0, parsed.ExitStatus);
}

// The section is asked for as "general" and found under "[General]", so section names match
// without regard to case. "[Other]" and "[general2]" are not read, the ";" and "#" lines and the
// line without "=" are skipped, spaces around key and value are trimmed, and the quoted value
// loses its quotes and backslashes. That leaves exactly two entries.
TEST(IniFile, ReadsOneSectionAsTheWindowsSettingsStoreWritesIt) {
  std::istringstream ini(
      "[Other]\nServerHost=wrong\n"
      "; comment\n[General]\nServerHost = mail.example.tw \nServerUsername=\"amy \\\"a\\\" chen\"\n"
      "NoEquals\n#x=y\n[general2]\nServerHost=late\n");
  const TIniSection general = ReadIniSection(ini, "general");
  EXPECT_EQ(2u, general.size());
  EXPECT_EQ("mail.example.tw", general.at("ServerHost"));
  EXPECT_EQ("amy \"a\" chen", general.at("ServerUsername"));
}

// Stored values fill only empty fields: given.Host keeps its value while User is taken from the
// file. A settings file that does not exist changes nothing.
TEST(CliSettings, StoredHostAndUserFillOnlyWhatTheCommandLineLeftOut) {
  TTempDir temp;
  const std::string path = WriteTempFile(temp.Path(), "[General]\nServerHost=stored.host\nServerUsername=stored\n");
  TConnectionOptions empty;
  ApplyStoredSettings(empty, path);
  EXPECT_EQ("stored.host", empty.Host);
  EXPECT_EQ("stored", empty.User);
  TConnectionOptions given;
  given.Host = "given.host";
  ApplyStoredSettings(given, path);
  EXPECT_EQ("given.host", given.Host);
  EXPECT_EQ("stored", given.User);
  TConnectionOptions none;
  ApplyStoredSettings(none, temp.Path() + "/missing.conf");
  EXPECT_EQ("", none.Host);
}

// The bar is 40 cells wide, filled in proportion to done over total: 1 MiB of 2 MiB fills 20 cells
// and shows 50%. Done past the total is shown as 100% and 2.0/2.0 MiB. A total of 0 gives no bar,
// only the amount done: 3 << 19 bytes is 1.5 MiB.
TEST(ProgressBar, LineShowsShareAndMebibytes) {
  EXPECT_EQ("[" + std::string(20, '#') + std::string(20, ' ') + "]  50% 1.0/2.0 MiB",
            TProgressBar::Line(1 << 20, 2 << 20));
  EXPECT_EQ("[" + std::string(40, '#') + "] 100% 2.0/2.0 MiB", TProgressBar::Line(3 << 20, 2 << 20));
  EXPECT_EQ("1.5 MiB", TProgressBar::Line(3 << 19, 0));
}

// Each drawing begins with a carriage return, so it overwrites the same line. 10 and 15 of 1000
// are both 1 percent, so only the first is drawn; 500 draws 50 percent. When the bar is destroyed
// at the end of the block it writes "\r\033[K" to clear the line.
TEST(ProgressBar, RedrawsOnlyWhenThePercentChangesAndClearsItsLine) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  {
    TProgressBar bar(fds[1], 1000, true);
    bar.Update(10);  // 1 %
    bar.Update(15);  // still 1 %: no redraw
    bar.Update(500);
  }
  // Closing the write end makes the read below end at the bytes drawn instead of waiting for more.
  close(fds[1]);
  std::string drawn(4096, '\0');
  // The count read shrinks the buffer to just what the bar wrote.
  drawn.resize(static_cast<std::size_t>(read(fds[0], drawn.data(), drawn.size())));
  close(fds[0]);
  EXPECT_EQ("\r" + TProgressBar::Line(10, 1000) + "\r" + TProgressBar::Line(500, 1000) + "\r\033[K", drawn);


  // Not a terminal: nothing is ever written.
  ASSERT_EQ(0, pipe(fds));
  {
    // False as the third argument stands for a non-terminal, so Update draws nothing. The read
    // then returns 0, end of file, because the write end is already closed.
    TProgressBar silent(fds[1], 1000, false);
    silent.Update(500);
  }
  close(fds[1]);
  char byte = 0;
  EXPECT_EQ(0, read(fds[0], &byte, 1));
  close(fds[0]);
}

}  // namespace

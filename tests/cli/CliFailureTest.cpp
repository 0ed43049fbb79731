// How commands end when the user, the server or the machine fails them:
// usage errors, impossible counts, a silent server, and the temporary files
// left behind (none).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/cli/MessageCommands.h"
#include "headers/IdBudget.h"
#include "cli/CliRun.h"
#include "support/ScriptedPop3Server.h"

using namespace pop3script;

namespace {

// Counts regular files directly inside folder, not in subfolders; directory_iterator throws if the
// folder does not exist.
int FilesIn(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

// One plain part and one base64 attachment named a.bin, which comes to 5 bytes once decoded, as
// the show test expects.
const std::string kWithAttachment =
    "Subject: one\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
    "--b\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
    "--b\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "aGVsbG8=\r\n--b--\r\n";

TEST_F(CliTest, WrongUsageIsToldPlainlyWithStatus2) {
  struct Case {
    const char* name;
    Pop3Script script;  // empty: no server needed
    std::vector<std::string> args;
    std::string err;
  };
  // show 0 needs only STAT, while raw and save first try RETR and ask STAT for the count only
  // after the -ERR. In the last case --host takes "list" as its value, so "frobnicate" is the
  // command.
  const Case cases[] = {
      {"message 0", LoggedInSession({Expect("STAT"), Say("+OK 3 900\r\n")}), {"show", "0"},
       "mailreader-cli: message 0 does not exist (the mailbox holds 3)\n"},
      {"beyond the last", LoggedInSession({Expect("RETR 4"), Say("-ERR no such message\r\n"), Expect("STAT"), Say("+OK 3 900\r\n")}),
       {"raw", "4"}, "mailreader-cli: message 4 does not exist (the mailbox holds 3)\n"},
      {"save of an empty mailbox", LoggedInSession({Expect("RETR 1"), Say("-ERR no such message\r\n"), Expect("STAT"), Say("+OK 0 0\r\n")}),
       {"save", "1", "dir"}, "mailreader-cli: message 1 does not exist (the mailbox holds 0)\n"},
      {"unknown command", {}, {"frobnicate"}, "mailreader-cli: unknown command: frobnicate\n"},
      {"unknown command after options", {}, {"--json", "--host", "list", "frobnicate", "1"},
       "mailreader-cli: unknown command: frobnicate\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = RunWithServer(c.script, c.args);
    EXPECT_EQ(2, result.Status);
    // The error must begin with the expected text; anything may follow it.
    EXPECT_EQ(0u, result.Err.find(c.err)) << result.Err;
  }
}

TEST_F(CliTest, ImpossibleCountsAndSizesAreTheServersFailure) {
  struct Case {
    const char* name;
    Pop3Script commands;
    std::vector<std::string> args;
    const char* err;
  };
  // Each case here fails with status 1, the server's fault rather than the user's.
  const Case cases[] = {
      {"negative count", {Expect("STAT"), Say("+OK -5 100\r\n")}, {"count"},
       "mailreader-cli: Server error: a message count of -5 is impossible.\n"},
      {"absurd count", {Expect("STAT"), Say("+OK 2000000000 100\r\n")}, {"list"},
       "mailreader-cli: Server error: a message count of 2000000000 is impossible.\n"},
      // A size is one message's: its row fails, the listing goes on.
      {"negative size",
       {Expect("STAT"), Say("+OK 1 100\r\n"), Expect("LIST"), Say("+OK\r\n1 -5\r\n.\r\n"), Expect("TOP 1 0"),
        Say("+OK\r\nSubject: x\r\n\r\n.\r\n")},
       {"list"},
       "mailreader-cli: message 1: Server error: a size of -5 octets is impossible.\n"
       "mailreader-cli: 1 of 1 messages could not be listed.\n"},
      {"minus one written",
       {Expect("STAT"), Say("+OK 1 100\r\n"), Expect("LIST"), Say("+OK\r\n1 -1\r\n.\r\n"), Expect("TOP 1 0"),
        Say("+OK\r\nSubject: x\r\n\r\n.\r\n")},
       {"list", "--tsv"},
       "mailreader-cli: message 1: Server error: a size of -1 octets is impossible.\n"
       "mailreader-cli: 1 of 1 messages could not be listed.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCliResult result = RunWithServer(LoggedInSession(c.commands), c.args);
    EXPECT_EQ(1, result.Status);
    // The whole error output is compared, so in the size cases the per-message line and the
    // summary are all that stderr may hold.
    EXPECT_EQ(c.err, result.Err);
  }
}

// The largest count a mailbox may have is a count; one more is the server's
// failure, for every command that walks the mailbox (sync: CliStoreTest).
TEST_F(CliTest, MessageCountAtItsLimit) {
  // Exactly kMaxMessageCount is still accepted and printed as it is.
  const TCliResult largest =
      RunWithServer(LoggedInSession({Expect("STAT"), Say("+OK " + std::to_string(kMaxMessageCount) + " 0\r\n")}),
                    {"count"});
  EXPECT_EQ(0, largest.Status) << largest.Err;
  EXPECT_EQ(std::to_string(kMaxMessageCount) + "\n", largest.Out);
  // One above the limit and the top of the int range are both rejected, by count as well as by
  // list.
  for (const int count : {kMaxMessageCount + 1, 2147483647}) {
    for (const char* command : {"count", "list"}) {
      SCOPED_TRACE(std::to_string(count) + " " + command);
      const std::string stat = "+OK " + std::to_string(count) + " 0\r\n";
      const TCliResult result = RunWithServer(LoggedInSession({Expect("STAT"), Say(stat)}), {command});
      EXPECT_EQ(1, result.Status);
      EXPECT_EQ("mailreader-cli: Server error: a message count of " + std::to_string(count) + " is impossible.\n",
                result.Err);
    }
  }
}

TEST_F(CliTest, ASilentServerEndsInTheTimeout) {
  // The server reads STAT and then stays silent until the client closes the connection.
  ScriptedPop3Server server(LoggedInSession({Expect("STAT"), AwaitClose()}));
  const TCliResult result = RunCli(Against(server.Port(), {"--timeout", "1", "count"}));
  EXPECT_EQ(1, result.Status);
  EXPECT_EQ("mailreader-cli: The server sent nothing for 1 seconds; giving up (--timeout SECONDS waits longer, 0 for "
            "ever)\n",
            result.Err);
  // The result of Finish is not checked here.
  server.Finish();
}

TEST_F(CliTest, TemporaryFilesOutliveACommandOnlyWhenKept) {
  // The program's temporary folder under the test home, counted after each command.
  const std::string tmp = home.Path() + "/tmp";
  const Pop3Script retr = {Expect("RETR 1"), Say("+OK\r\n" + kWithAttachment + ".\r\n")};
  // The cut session sends the message short by 20 bytes with no closing ".", then hangs up, so the
  // download is incomplete.
  const Pop3Script cut = LoggedInSession(
      {Expect("RETR 1"), Say("+OK\r\n" + kWithAttachment.substr(0, kWithAttachment.size() - 20)), Hangup()},
      false);
  // Four sessions served in this order: show, show --json, show --keep, then the cut one for the
  // failing show; the RunCli calls below must keep that order.
  ScriptedPop3Server server({LoggedInSession(retr), LoggedInSession(retr), LoggedInSession(retr), cut});
  // A copy of the message on disk, for the open and extract at the end, which need no server.
  const std::string file = WriteTempFile(home.Path(), kWithAttachment);

  const TCliResult shown = RunCli(Against(server.Port(), {"show", "1"}));
  EXPECT_EQ(0, shown.Status) << shown.Err;
  // Without --keep the attachment line ends after the size, with no path.
  EXPECT_NE(std::string::npos, shown.Out.find("Attachment: a.bin (5 bytes)\n")) << "no path of a file that is gone";
  EXPECT_EQ(0, FilesIn(tmp));

  const TCliResult json = RunCli(Against(server.Port(), {"show", "1", "--json"}));
  EXPECT_EQ(0, json.Status) << json.Err;
  EXPECT_EQ(0, FilesIn(tmp));

  const TCliResult kept = RunCli(Against(server.Port(), {"show", "1", "--keep"}));
  EXPECT_EQ(0, kept.Status) << kept.Err;
  // With --keep the attachment's path inside the temporary folder is printed, and its file stays
  // behind.
  EXPECT_NE(std::string::npos, kept.Out.find("Attachment: a.bin (5 bytes) " + tmp + "/Mai")) << kept.Out;
  EXPECT_EQ(1, FilesIn(tmp));
  // Recreate the temporary folder empty, so the later counts start from zero.
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);

  const TCliResult failed = RunCli(Against(server.Port(), {"show", "1"}));
  EXPECT_EQ(1, failed.Status);
  EXPECT_EQ(0, FilesIn(tmp)) << "a cut download leaves no partial file";

  EXPECT_EQ(0, RunCli({"open", file}).Status);
  // extract writes the one attachment into out, while the temporary folder stays empty.
  EXPECT_EQ(0, RunCli({"extract", file, home.Path() + "/out"}).Status);
  EXPECT_EQ(0, FilesIn(tmp));
  EXPECT_EQ(1, FilesIn(home.Path() + "/out"));
  // Every scripted session must have been used.
  EXPECT_EQ("", server.Finish());
}

}  // namespace

// open and extract on the sample messages: a saved message file read through
// the same reception code as a fetch, its attachments taken out unchanged.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CliRun.h"
#include "support/TestData.h"

namespace fs = std::filesystem;

namespace {

// Each manifest entry names a sample file and lists its attachments with name, size and sha256.
nlohmann::json Manifest() { return nlohmann::json::parse(ReadTestData("samples/manifest.json")); }

TEST_F(CliTest, ExtractTakesOutEverySampleAttachmentUnchanged) {
  for (const nlohmann::json& sample : Manifest()) {
    const std::string file = sample.at("file");
    SCOPED_TRACE(file);
    // Every sample is extracted into its own folder, named after the file.
    const std::string folder = home.Path() + "/out/" + file;
    const TCliResult result = RunCli({"--json", "extract", TestDataPath("samples/" + file), folder});
    ASSERT_EQ(0, result.Status) << result.Err;
    const nlohmann::json saved = nlohmann::json::parse(result.Out);
    const nlohmann::json& expected = sample.at("attachments");
    // The count and the order of the saved attachments must match the manifest's.
    ASSERT_EQ(expected.size(), saved.size()) << result.Out;
    for (std::size_t i = 0; i < saved.size(); ++i) {
      EXPECT_EQ(expected[i].at("name"), saved[i].at("name"));
      EXPECT_EQ(expected[i].at("size"), saved[i].at("size"));
      // Hashing the saved file's contents checks that its bytes came out unchanged.
      EXPECT_EQ(expected[i].at("sha256"), Sha256Hex(ReadWholeFile(saved[i].at("path"))));
    }
  }
  // No extraction may leave a temporary file behind.
  EXPECT_TRUE(fs::is_empty(home.Path() + "/tmp"));
}

TEST_F(CliTest, OpenShowsSampleMessages) {
  struct Case {
    const char* file;
    const char* subject;   // UTF-8
    const char* bodyText;  // somewhere in the shown text
  };
  const Case cases[] = {
      {"01-big5-plain.eml", "\xE6\xAD\xA1\xE8\xBF\x8E\xE4\xBD\xBF\xE7\x94\xA8\xE9\x83\xB5\xE4\xBB\xB6\xE9\x96\xB1\xE8\xAE\x80\xE5\x99\xA8",
       "Big5"},
      {"05-nested-alternative.eml", "Quarterly report", "Attachment: report 2026.pdf (3000 bytes)\n"},
      {"07-uuencode.eml", "uuencoded files", "Attachment: short.txt (11 bytes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TCliResult result = RunCli({"open", TestDataPath(std::string("samples/") + c.file)});
    ASSERT_EQ(0, result.Status) << result.Err;
    // The Subject line must be the very first line of the output.
    EXPECT_EQ(0u, result.Out.find(std::string("Subject: ") + c.subject + "\n")) << result.Out;
    EXPECT_NE(std::string::npos, result.Out.find(c.bodyText)) << result.Out;
  }
}

TEST_F(CliTest, OpenAsJsonNamesEveryPart) {
  // --keep keeps the attachment's temporary file, so its path can be checked to exist.
  const TCliResult result = RunCli({"--json", "--keep", "open", TestDataPath("samples/04-picture.eml")});
  ASSERT_EQ(0, result.Status) << result.Err;
  const nlohmann::json shown = nlohmann::json::parse(result.Out);
  const nlohmann::json& parts = shown.at("parts");
  ASSERT_FALSE(parts.empty());
  // The picture is the last part listed.
  const nlohmann::json& picture = parts.back();
  EXPECT_EQ("attachment", picture.at("kind"));
  EXPECT_EQ("photo.png", picture.at("name"));
  EXPECT_EQ(2561, picture.at("size"));
  EXPECT_TRUE(fs::exists(picture.at("path").get<std::string>()));
  EXPECT_FALSE(shown.at("body").empty());
}

TEST_F(CliTest, OpenReadsLineFeedFilesAndLoneDotLinesAsTheWholeMessage) {
  // A file with bare LF endings, whose lone "." line must not end the message and whose ".." must
  // not be unstuffed.
  const std::string path = WriteTempFile(home.Path(), "Subject: dots\n\nfirst\n.\n..\nlast\n");
  const TCliResult result = RunCli({"--json", "open", path});
  ASSERT_EQ(0, result.Status) << result.Err;
  EXPECT_EQ((std::vector<std::string>{"first", ".", "..", "last"}), nlohmann::json::parse(result.Out).at("body"));
}

TEST_F(CliTest, OpenOfAMissingFileIsWrongUsageAndOfAFolderAFailure) {
  EXPECT_EQ(2, RunCli({"open", home.Path() + "/missing.eml"}).Status);
  // A path that cannot be made into a folder makes extract fail with status 1, unlike the missing
  // input above, which is a usage error.
  const TCliResult folder = RunCli({"extract", TestDataPath("samples/04-picture.eml"), "/proc/version"});
  EXPECT_EQ(1, folder.Status);
  EXPECT_EQ(0u, folder.Err.find("mailreader-cli: Cannot save")) << folder.Err;
}

}  // namespace

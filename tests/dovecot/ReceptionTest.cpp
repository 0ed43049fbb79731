// Fetching the sample mailbox (tests/data/samples/) from the private Dovecot:
// every attachment must arrive byte for byte as the manifest describes it,
// and TOP must give the header fields the sample file itself gives.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "message/IdMessage.h"
#include "pop3/IdPOP3.h"
#include "support/DovecotEnv.h"
#include "support/MessageFixtures.h"
#include "support/TestData.h"

namespace {

struct ManifestAttachment {
  std::string name;
  // size and sha256 describe the attachment's decoded bytes. sha256 is lower-case hex, as
  // Sha256Hex below produces.
  long long size = 0;
  std::string sha256;
};

struct ManifestEntry {
  std::string file;
  std::vector<ManifestAttachment> attachments;
};

// The string value after "key": at or after from; empty when none.
std::string StringValue(const std::string& json, const std::string& key, std::size_t& from) {
  const std::size_t at = json.find("\"" + key + "\":", from);
  if (at == std::string::npos) return std::string();
  // key.size() + 3 skips the quote, the key, the quote and the colon. For "file" the search for
  // the opening quote starts 7 bytes after the match.
  const std::size_t open = json.find('"', at + key.size() + 3);
  const std::size_t close = json.find('"', open + 1);
  // from moves past the closing quote, so repeated calls walk forward through the text.
  from = close + 1;
  return json.substr(open + 1, close - open - 1);
}

// manifest.json as scripts/make-sample-mail writes it: a list of files, each
// with its attachments' name, size and sha256, in that key order.
std::vector<ManifestEntry> ReadManifest() {
  const std::string json = ReadTestData("samples/manifest.json");
  std::vector<ManifestEntry> entries;
  std::size_t at = 0;
  for (;;) {
    std::size_t next = at;
    const std::string file = StringValue(json, "file", next);
    if (file.empty()) break;
    ManifestEntry entry{file, {}};
    // end is the next entry's "file" key, or npos for the last entry, so the attachment loop takes
    // only the names of this file.
    const std::size_t end = json.find("\"file\":", next);
    for (;;) {
      std::size_t name = json.find("\"name\":", next);
      if (name == std::string::npos || name > end) break;
      ManifestAttachment attachment;
      attachment.name = StringValue(json, "name", next);
      const std::size_t size = json.find("\"size\":", next);
      // The + 7 skips "size": itself. stoll skips any blank and stops at the first non-digit, such
      // as the comma.
      attachment.size = std::stoll(json.substr(size + 7));
      // The hash is searched after the size, which relies on the key order the overview of
      // ReadManifest states.
      attachment.sha256 = StringValue(json, "sha256", next);
      entry.attachments.push_back(attachment);
    }
    entries.push_back(entry);
    // The next entry's search starts past this entry's last value.
    at = next;
  }
  return entries;
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // This is a one-shot SHA-256, so length comes back as 32 and the text is 64 characters long.
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // The high nibble comes first, so a byte 0xA5 gives "a5".
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

// The header of a sample file, read locally into a message.
void ApplyLocalHeader(const std::string& eml, TIdMessage& message) {
  TStrings lines;
  lines.SetText(eml);
  for (const std::string& line : lines) {
    // The header ends at the first empty line. Everything after it is body and is not read.
    if (line.empty()) break;
    message.RawHeaders.Add(line);
  }
  // This fills Subject, From and Date from the raw lines, which the header test compares against
  // the fetched message.
  message.ApplyHeaders();
}

class DovecotSamples : public ::testing::Test {
protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(DovecotEnv::Load(env, why)) << why;
    ASSERT_FALSE(env.SamplesUser.empty()) << "scripts/test-dovecot made no samples user";
    pop3.Host = env.Host;
    pop3.Port = env.Port;
    pop3.Username = env.SamplesUser;
    pop3.Password = env.SamplesPassword;
    pop3.ReadTimeout = 10000;  // a stuck server fails the test instead of hanging it
    manifest = ReadManifest();
    // Manifest entry i is taken to be mailbox message i + 1, so the two counts must match.
    ASSERT_EQ(static_cast<int>(manifest.size()), env.SamplesMessages);
  }
  ScopedTempDir temp;
  DovecotEnv env;
  TIdPOP3 pop3;
  std::vector<ManifestEntry> manifest;
};

TEST_F(DovecotSamples, EveryAttachmentArrivesByteForByte) {
  pop3.OpenSession(5000);
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    const ManifestEntry& entry = manifest[i];
    SCOPED_TRACE(entry.file);
    TIdMessage message;
    ASSERT_TRUE(pop3.FetchMessage(static_cast<int>(i + 1), message));
    std::vector<const TIdAttachment*> attachments;
    for (int p = 0; p < message.Parts.Count(); ++p)
      if (const auto* a = message.Parts.ItemAs<TIdAttachment>(p)) attachments.push_back(a);
    ASSERT_EQ(entry.attachments.size(), attachments.size());
    for (std::size_t a = 0; a < attachments.size(); ++a) {
      SCOPED_TRACE(entry.attachments[a].name);
      // Attachments must arrive in the order the manifest lists them.
      EXPECT_EQ(entry.attachments[a].name, attachments[a]->SuggestedName);
      const std::string bytes = AttachmentBytes(*attachments[a]);
      EXPECT_EQ(entry.attachments[a].size, static_cast<long long>(bytes.size()));
      EXPECT_EQ(entry.attachments[a].sha256, Sha256Hex(bytes));
    }
    EXPECT_GT(message.Body.Count() + message.Parts.Count(), 0) << "some text arrived";
  }
  pop3.CloseSession();
}

TEST_F(DovecotSamples, HeadersGiveSubjectSenderAndDate) {
  pop3.OpenSession(5000);
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    SCOPED_TRACE(manifest[i].file);
    TIdMessage local;
    ApplyLocalHeader(ReadTestData("samples/" + manifest[i].file), local);
    TIdMessage fetched;
    ASSERT_TRUE(pop3.FetchHeader(static_cast<int>(i + 1), fetched));
    // The raw header lines fetched by TOP must match the file's own lines one for one.
    EXPECT_EQ(local.RawHeaders.Lines(), fetched.RawHeaders.Lines());
    EXPECT_FALSE(fetched.Subject.empty());
    EXPECT_EQ(local.Subject, fetched.Subject);
    EXPECT_NE(std::string::npos, fetched.From.Address.find('@'));
    EXPECT_EQ(local.From.Address, fetched.From.Address);
    EXPECT_EQ(local.From.Name, fetched.From.Name);
    // A Date of zero would mean the field was not parsed.
    EXPECT_NE(0.0, fetched.Date);
    EXPECT_EQ(local.Date, fetched.Date);
  }
  pop3.CloseSession();
}

}  // namespace

// Saving attachments: hostile suggested names stay inside the folder, and an
// existing file is never replaced.
#include "app/cli/AttachmentSaver.h"
#include "app/common/SavedFileName.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "headers/IdException.h"
#include "cli/CliTestFiles.h"

namespace fs = std::filesystem;

namespace {

// Each case pairs a suggested name with the exact result SafeFileName must give. Separators are
// dropped rather than replaced, so "a/b" gives "ab". A run of dots loses its pairs and keeps an
// odd dot. Leading dots and blanks go, and a name with nothing left becomes "attachment".
TEST(SafeFileName, HostileNamesBecomePlainNames) {
  struct Case {
    const char* name;
    std::string suggested;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", "report 2026.pdf", "report 2026.pdf"},
      {"parent folders", "../../x", "x"},
      {"sub folder", "a/b", "ab"},
      {"backslashes", "..\\..\\win.ini", "win.ini"},
      {"absolute path", "/etc/passwd", "etcpasswd"},
      {"control byte", std::string("bad\x01name\x7f.txt"), "badname.txt"},
      {"line break", "two\r\nlines", "twolines"},
      {"dots only", "..", "attachment"},
      {"single dot", ".", "attachment"},
      {"empty", "", "attachment"},
      {"blanks only", "   ", "attachment"},
      {"dots hidden in a name", "a..b", "ab"},
      {"runs of dots: pairs go, an odd one stays", "a...b.....c....d", "a.b.cd"},
      {"UTF-8 kept", "\xE5\xA0\xB1\xE5\x91\x8A.txt", "\xE5\xA0\xB1\xE5\x91\x8A.txt"},
      {"path to a hidden place", "../../x/evil.txt", "xevil.txt"},
      {"hidden file", ".bash_profile", "bash_profile"},
      {"dots and blanks before", " . .. .rc", "rc"},
      {"bidi override", "invoice\xE2\x80\xAE" "fdp.exe", "invoicefdp.exe"},
      {"bidi isolate and marks", "a\xE2\x81\xA6" "b\xE2\x80\x8F" "c\xD8\x9C" "d\xE2\x80\x8E.txt", "abcd.txt"},
      {"C1 control", "a\xC2\x9B" "b.txt", "ab.txt"},
      {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", "abc"},
      {"bytes that are not UTF-8", "a\xFF\xC0" "b", "ab"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags any failure with the case name, so one bad case in the loop can be told
    // from the rest.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, SafeFileName(c.suggested));
  }
}

TEST(SafeFileName, LongNameIsCutAtACharacterBoundary) {
  std::string longName;
  // Each character here is three bytes, so 150 of them make 450 bytes.
  for (int i = 0; i < 150; ++i) longName += "\xE5\xA0\xB1";  // 450 bytes
  const std::string safe = SafeFileName(longName);
  EXPECT_LE(safe.size(), kMaxNameBytes);
  // A size that is a multiple of three can only come from a cut between characters, never one
  // inside a character.
  EXPECT_EQ(0u, safe.size() % 3);
}

// A cut keeps the extension, so the file still opens with its program; an
// "extension" too long to be one is cut like the rest.
TEST(SafeFileName, CutKeepsTheExtension) {
  std::string stem;
  for (int i = 0; i < 150; ++i) stem += "\xE5\xA0\xB1";
  // The 450-byte stem forces a cut, yet the last four bytes must still be ".pdf".
  const std::string safe = SafeFileName(stem + ".pdf");
  EXPECT_LE(safe.size(), kMaxNameBytes);
  EXPECT_EQ(".pdf", safe.substr(safe.size() - 4));
  // What precedes ".pdf" must be whole three-byte characters.
  EXPECT_EQ(0u, (safe.size() - 4) % 3) << "cut at a character boundary";
  // After "a." come 300 x's, too long to count as an extension. So the cut lands at exactly
  // kMaxNameBytes, and the name keeps its start, "a.x".
  const std::string noExtension = SafeFileName("a." + std::string(300, 'x'));
  EXPECT_EQ(kMaxNameBytes, noExtension.size());
  EXPECT_EQ("a.x", noExtension.substr(0, 3));
}

// Each test gets its own temporary directory. MakeTemp writes the given content to a new file
// under its src subfolder and returns that path, ready to be moved by SaveAttachment.
class SaveAttachmentTest : public ::testing::Test {
protected:
  TTempDir temp;
  std::string MakeTemp(const std::string& content) { return WriteTempFile(temp.Path() + "/src", content); }
};

// Three saves of one suggested name into one folder. The first keeps the name, and each later save
// gets the next number before the extension. Every save moves its source away.
TEST_F(SaveAttachmentTest, MovesTheFileAndNumbersTakenNames) {
  const std::string folder = temp.Path() + "/out";
  struct Case {
    const char* name;
    const char* content;
    const char* expectedName;
  };
  const Case cases[] = {
      {"first", "one", "photo.png"},
      {"second", "two", "photo (2).png"},
      {"third", "three", "photo (3).png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = MakeTemp(c.content);
    const TSavedFile saved = SaveAttachment(source, folder, "photo.png");
    EXPECT_EQ(c.expectedName, saved.Name);
    // Name and Path agree: Path is always the folder joined with the name that was chosen.
    EXPECT_EQ(folder + "/" + c.expectedName, saved.Path);
    EXPECT_EQ(static_cast<std::int64_t>(std::string(c.content).size()), saved.Size);
    EXPECT_EQ(c.content, ReadWholeFile(saved.Path));
    EXPECT_FALSE(fs::exists(source));
  }
  // The first file still holds "one", so the numbered saves never overwrote it.
  EXPECT_EQ("one", ReadWholeFile(folder + "/photo.png"));
  // A moved temporary file (mode 600) gets the mode of a new file of the user's.
  const mode_t mask = umask(022);
  struct stat info {};
  ASSERT_EQ(0, stat((folder + "/photo.png").c_str(), &info));
  umask(mask);
  // Only the permission bits are compared: read and write for the owner, read for everyone else.
  EXPECT_EQ(0644u, info.st_mode & 0777u);
}

// A name with no extension, and a dot file whose only dot starts the name, get the number appended
// at the very end.
TEST_F(SaveAttachmentTest, NumbersNamesWithoutExtensionAndDotFiles) {
  const std::string folder = temp.Path() + "/out";
  SaveAttachment(MakeTemp("a"), folder, "README");
  SaveAttachment(MakeTemp("b"), folder, ".profile");
  EXPECT_EQ("README (2)", SaveAttachment(MakeTemp("c"), folder, "README").Name);
  EXPECT_EQ(".profile (2)", SaveAttachment(MakeTemp("d"), folder, ".profile").Name);
}

// Past the numbered names a random suffix takes over: a thousand and one
// attachments of one name never stop the save of the next.
TEST_F(SaveAttachmentTest, ManyAttachmentsOfOneNameNeverStopASave) {
  const std::string folder = temp.Path() + "/many";
  fs::create_directories(folder);
  std::ofstream(folder + "/a.txt") << "taken";
  // Fills every numbered slot from 2 up to kMaxNumberedNames, so the next save has no number left
  // to use. Because the suffix that takes over is random, only the "a (" start and the ".txt" end
  // are checked.
  for (int number = 2; number <= kMaxNumberedNames; ++number) std::ofstream(folder + "/a (" + std::to_string(number) + ").txt");
  const TSavedFile extra = SaveAttachment(MakeTemp("one more"), folder, "a.txt");
  EXPECT_EQ(0u, extra.Name.rfind("a (", 0)) << extra.Name;
  EXPECT_EQ(".txt", extra.Name.substr(extra.Name.size() - 4));
  EXPECT_EQ(std::string::npos, extra.Name.find("(1001)")) << "past the bound, not the next number";
  EXPECT_EQ("one more", ReadWholeFile(extra.Path));
  // A different name in the same crowded folder still gets its plain name.
  EXPECT_EQ("important.pdf", SaveAttachment(MakeTemp("pdf"), folder, "important.pdf").Name);
}

TEST_F(SaveAttachmentTest, CopiesAcrossFileSystems) {
  // /dev/shm is a memory file system on Linux; /tmp usually lies elsewhere.
  struct stat shm {}, tmp {};
  // The test is skipped when /dev/shm is missing or sits on the same device as the temporary
  // directory, since a move there would not cross file systems.
  if (stat("/dev/shm", &shm) != 0 || stat(temp.Path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
    GTEST_SKIP() << "no second file system to copy across";
  TTempDir other("/dev/shm");
  const std::string source = MakeTemp("across");
  std::ofstream(other.Path() + "/doc.txt") << "x";
  const TSavedFile saved = SaveAttachment(source, other.Path(), "doc.txt");
  EXPECT_EQ("doc (2).txt", saved.Name);
  EXPECT_EQ("across", ReadWholeFile(saved.Path));
  // The existing doc.txt keeps its content, so numbering holds even when the save has to copy
  // rather than rename.
  EXPECT_EQ("x", ReadWholeFile(other.Path() + "/doc.txt"));
  EXPECT_FALSE(fs::exists(source));
}

TEST_F(SaveAttachmentTest, MissingSourceRaisesAndLeavesNothing) {
  const std::string folder = temp.Path() + "/out";
  // The source does not exist, so the save must raise EIdException before any file appears in the
  // folder.
  EXPECT_THROW(SaveAttachment(temp.Path() + "/gone", folder, "x.bin"), EIdException);
  EXPECT_FALSE(fs::exists(folder + "/x.bin"));
}

}  // namespace

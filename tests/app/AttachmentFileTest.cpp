/*
 * Checks the two helpers the window uses for attachments. The first is the name proposed for
 * saving, which must come out as a plain file name inside the chosen folder. The second is the
 * copy of a decoded temporary file to the path the user chose. The copy test replaces a longer
 * existing file, then copies into a folder that does not exist and expects an EFCreateError whose
 * message begins with the target path.
 */
#include "app/AttachmentFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "headers/IdException.h"

namespace {

// The window proposes what the command line saves (app/common/SavedFileName.h).
TEST(AttachmentFile, ProposedNameCannotLeaveTheChosenFolder) {
  // Each case pairs a suggested name with the expected proposal. Slashes, backslashes, leading
  // dots, control characters and the bidi override are dropped, a colon stays, and a name left
  // with nothing becomes "attachment".
  const struct {
    const char* name;
    QString suggested;
    QString proposed;
  } cases[] = {
      {"plain", QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
      {"Chinese", QStringLiteral("報告.doc"), QStringLiteral("報告.doc")},
      {"unix path", QStringLiteral("../../etc/passwd"), QStringLiteral("etcpasswd")},
      {"hidden file", QStringLiteral(".bash_profile"), QStringLiteral("bash_profile")},
      {"bidi override", QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoicefdp.exe")},
      {"windows path", QStringLiteral("C:\\Windows\\evil.exe"), QStringLiteral("C:Windowsevil.exe")},
      {"control characters", QStringLiteral("a\tb\nc\x7f" "d.txt"), QStringLiteral("abcd.txt")},
      {"only dots", QStringLiteral("/../"), QStringLiteral("attachment")},
      {"single dot", QStringLiteral("."), QStringLiteral("attachment")},
      {"empty", QString(), QStringLiteral("attachment")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SafeAttachmentName(c.suggested), c.proposed);
  }
}

TEST(AttachmentFile, CopyReplacesTheTargetAndReportsFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath(QStringLiteral("Mail1.tmp"));
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Eighteen bytes are written: sixteen letters, then a zero byte and 0xff. A copy that stopped at
  // the zero or altered a high byte would fail the comparison below.
  file.write("attachment bytes\0\xff", 18);
  file.close();

  const QString target = dir.filePath(QStringLiteral("附件.bin"));
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // The old target is longer than the source, so the exact comparison below also shows that no
  // tail of the old content is left after the copy.
  old.write("older and longer content");
  old.close();

  CopyAttachmentFile(QFile::encodeName(source).toStdString(), target);
  QFile copied(target);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("attachment bytes\0\xff", 18));

  const QString intoMissingFolder = dir.filePath(QStringLiteral("missing/附件.bin"));
  try {
    CopyAttachmentFile(QFile::encodeName(source).toStdString(), intoMissingFolder);
    // The copy must throw, because the folder in the target path does not exist.
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    // The file name is shown in Big5, as every text of the window.
    const std::string expectedStart = "Cannot create file \"" + QFile::encodeName(dir.path()).toStdString() +
                                      "/missing/\xAA\xFE\xA5\xF3.bin\". ";
    // Only the start of the message is compared; the system's reason text follows it.
    EXPECT_EQ(e.Message().substr(0, expectedStart.size()), expectedStart);
  }
}

}  // namespace

/*
 * Turns a message's suggested attachment name into a proposed file name, copies the decoded
 * temporary file to the place chosen in the save dialog, and builds the attachment list's text
 * from the decoded file's size. The copy goes through std::filesystem with error codes, so a
 * failure becomes one EFCreateError carrying the system's reason instead of a filesystem
 * exception.
 */
#include "app/AttachmentFile.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include "app/Big5Text.h"
#include "app/TransferText.h"
#include "app/common/SavedFileName.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

QString SafeAttachmentName(const QString& suggestedName) {
  return QString::fromStdString(SafeFileName(suggestedName.toStdString()));
}

void CopyAttachmentFile(const std::string& savedFilePath, const QString& target) {
  // QFile::encodeName gives the target in the local file system's encoding, the same bytes Qt
  // would use to open it.
  const std::string targetPath = QFile::encodeName(target).toStdString();
  // A copy that fails half-way is removed rather than left as half a file
  // under the chosen name.
  std::error_code ignored;
  // Checked before copying, so that after a failure only a file this copy created is removed; a
  // file that was already there is left in place.
  const bool existed = std::filesystem::exists(targetPath, ignored);
  std::error_code error;
  std::filesystem::copy_file(savedFilePath, targetPath, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    if (!existed) std::filesystem::remove(targetPath, ignored);
    // The target name goes into the message as Big5, like the other texts of the mail library.
    throw EFCreateError(Format(RSIdText::FCreateError, Utf8ToBig5(target.toStdString()).c_str(),
                               error.message().c_str()));
  }
  GiveSavedFileMode(targetPath);
}

QString AttachmentItemText(const QString& name, const std::string& savedFilePath) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(savedFilePath, error);
  // A missing or unreadable file gives the name alone, with no size.
  if (error) return name;
  return QStringLiteral("%1  (%2)").arg(name, QString::fromStdString(ByteSizeText(static_cast<std::int64_t>(size))));
}

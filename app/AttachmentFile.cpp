#include "app/AttachmentFile.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include "app/Big5Text.h"
#include "app/common/TransferText.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

namespace {
bool IsUnsafeInFileName(QChar c) {
  return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
}
}  // namespace

QString SafeAttachmentName(const QString& suggestedName) {
  QString name;
  for (QChar c : suggestedName)
    if (!IsUnsafeInFileName(c)) name += c;
  if (name == QLatin1String(".") || name == QLatin1String("..")) return QString();
  return name;
}

void CopyAttachmentFile(const std::string& savedFilePath, const QString& target) {
  const QByteArray targetPath = QFile::encodeName(target);
  std::error_code error;
  std::filesystem::copy_file(savedFilePath, targetPath.toStdString(),
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error)
    throw EFCreateError(Format(RSIdText::FCreateError, Utf8ToBig5(target.toStdString()).c_str(),
                               error.message().c_str()));
}

QString AttachmentItemText(const QString& name, const std::string& savedFilePath) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(savedFilePath, error);
  if (error) return name;
  return QStringLiteral("%1  (%2)").arg(name, QString::fromStdString(ByteSizeText(static_cast<std::int64_t>(size))));
}

/*
 * Derives the window's caption from the program file's name, and turns exception messages into
 * error box text.
 */
#include "app/ErrorBox.h"

#include <QFileInfo>
#include <string>

#include "app/common/DisplayText.h"
#include "app/common/ErrorText.h"

QString ApplicationTitle(const QString& programPath) {
  QString name = QFileInfo(programPath).fileName();
  const qsizetype stop = name.indexOf(QLatin1Char('.'));
  // Everything from the first dot on is dropped, so "app.tar.gz" gives "app".
  if (stop >= 0) name.truncate(stop);
  if (name.isEmpty()) return name;
  return name.left(1).toUpper() + name.mid(1).toLower();
}

QString ErrorBoxText(std::string_view message) {
  return QString::fromStdString(ServerTextToUtf8(WithFullStop(message)));
}

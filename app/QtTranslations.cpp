/*
 * Loads qtbase_zh_TW from Qt's translations folder and installs it in the application.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtTranslations(QCoreApplication& application, QTranslator& translator) {
  if (!translator.load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // The translator has to outlive its installation, which is why the caller owns it; main keeps it
  // next to the application.
  return application.installTranslator(&translator);
}

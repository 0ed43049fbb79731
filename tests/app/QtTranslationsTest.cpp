#include "app/QtTranslations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

namespace {

// The standard dialogs take their button and field texts from Qt's own
// catalogue; with it installed they read in Traditional Chinese.
TEST(QtTranslations, StandardDialogTextsReadInTraditionalChinese) {
  QTranslator translator;
  ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance(), translator))
      << "Qt's translations are missing (package qt6-translations-l10n)";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("另存新檔"));
  QCoreApplication::removeTranslator(&translator);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace

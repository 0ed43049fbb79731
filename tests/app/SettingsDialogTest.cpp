#include "app/SettingsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

namespace {

// Answers the dialog once it is open: types host and user, then OK or Cancel.
void AnswerSettingsDialog(const QString& host, const QString& user, bool ok) {
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("ServerHost"))->setText(host);
    dialog->findChild<QLineEdit*>(QStringLiteral("ServerUsername"))->setText(user);
    ok ? dialog->accept() : dialog->reject();
  });
}

TEST(SettingsDialog, OkTakesTheTrimmedTextsCancelKeepsTheSettings) {
  TServerSettings settings{"old.example.org", "old", 2110};
  AnswerSettingsDialog(QStringLiteral("new.example.org"), QStringLiteral("bob"), false);
  EXPECT_FALSE(RunSettingsDialog(nullptr, settings));
  EXPECT_EQ(settings.Host, "old.example.org");
  EXPECT_EQ(settings.Username, "old");

  AnswerSettingsDialog(QStringLiteral(" pop.example.org "), QStringLiteral("alice "), true);
  EXPECT_TRUE(RunSettingsDialog(nullptr, settings));
  EXPECT_EQ(settings.Host, "pop.example.org");
  EXPECT_EQ(settings.Username, "alice");
  EXPECT_EQ(settings.Port, 2110);
}

}  // namespace

/*
 * Drives the server settings dialog from inside its own modal loop: a zero-delay timer, queued
 * before RunSettingsDialog, finds the open dialog, edits its fields by object name and then
 * accepts or rejects it. The tests check that OK copies the trimmed field values while Cancel
 * keeps the settings, that picking a TLS mode proposes its usual port, that the unverified-TLS
 * warning follows the mode and check and fits whole, and that the CA file can come from a file
 * chooser.
 */
#include "app/SettingsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <stdexcept>
#include <vector>

#include "StoredSettings.h"
#include "support/TestCertificates.h"

namespace {

// findChild searches all descendants by object name; a missing field throws a runtime_error naming
// it instead of yielding a null reference.
template <typename Widget>
Widget& Field(QDialog& dialog, const char* name) {
  auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
  if (widget == nullptr) throw std::runtime_error(std::string("no field ") + name);
  return *widget;
}

// The combo's items carry each mode as int data, so the index is looked up by value; setting it
// acts as a user's pick, which the port and warning checks below rely on.
void PickTLS(QDialog& dialog, TIdTLSMode mode) {
  auto& choice = Field<QComboBox>(dialog, "ServerTLS");
  choice.setCurrentIndex(choice.findData(static_cast<int>(mode)));
}

// Answers the dialog once it is open: lets edit work on it, then OK or Cancel.
void AnswerSettingsDialog(std::function<void(QDialog&)> edit, bool ok) {
  // The timer fires from the dialog's own event loop, while the dialog is the active modal widget,
  // so this must be called before RunSettingsDialog, which blocks until the dialog closes. edit is
  // captured by value because this function returns before the timer fires.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    edit(*dialog);
    ok ? dialog->accept() : dialog->reject();
  });
}

void TypeHostAndUser(QDialog& dialog, const QString& host, const QString& user) {
  Field<QLineEdit>(dialog, "ServerHost").setText(host);
  Field<QLineEdit>(dialog, "ServerUsername").setText(user);
}

// Cancel discards the typed host and user; OK takes them with surrounding spaces trimmed, and an
// untouched field such as port 2110 comes back as it was.
TEST(SettingsDialog, OkTakesTheTrimmedTextsCancelKeepsTheSettings) {
  TServerSettings settings;
  settings.Host = "old.example.org";
  settings.Username = "old";
  settings.Port = 2110;
  AnswerSettingsDialog([](QDialog& d) { TypeHostAndUser(d, "new.example.org", "bob"); }, false);
  EXPECT_FALSE(RunSettingsDialog(nullptr, settings));
  EXPECT_EQ(settings.Host, "old.example.org");
  EXPECT_EQ(settings.Username, "old");

  AnswerSettingsDialog([](QDialog& d) { TypeHostAndUser(d, " pop.example.org ", "alice "); }, true);
  EXPECT_TRUE(RunSettingsDialog(nullptr, settings));
  EXPECT_EQ(settings.Host, "pop.example.org");
  EXPECT_EQ(settings.Username, "alice");
  EXPECT_EQ(settings.Port, 2110);
}

// A default TServerSettings opens as port 110, no TLS and checked. Picking STLS keeps 110 before
// the port is set by hand; OK must carry every edited value, the CA path trimmed, with host and
// user unchanged.
TEST(SettingsDialog, OkTakesPortTLSCAFileAndCheckFromTheirFields) {
  TServerSettings settings;
  settings.Host = "pop.example.org";
  settings.Username = "alice";
  AnswerSettingsDialog(
      [](QDialog& d) {
        // The fields start from the settings: port 110, no TLS, checked.
        EXPECT_EQ(Field<QSpinBox>(d, "ServerPort").value(), 110);
        EXPECT_EQ(Field<QComboBox>(d, "ServerTLS").currentData().toInt(), static_cast<int>(TIdTLSMode::None));
        EXPECT_TRUE(Field<QCheckBox>(d, "ServerVerifyPeer").isChecked());
        PickTLS(d, TIdTLSMode::Stls);
        Field<QSpinBox>(d, "ServerPort").setValue(2110);
        Field<QLineEdit>(d, "ServerCAFile").setText(" /tmp/our-ca.pem ");
        Field<QCheckBox>(d, "ServerVerifyPeer").setChecked(false);
      },
      true);
  ASSERT_TRUE(RunSettingsDialog(nullptr, settings));
  const TServerSettings expected{"pop.example.org", "alice", 2110, TIdTLSMode::Stls, "/tmp/our-ca.pem", false};
  EXPECT_EQ(settings, expected);
}

// Each case opens on a stored mode and port, then picks modes in turn and checks the port after
// each: only 110 and 995 swap, a chosen port stays, and opening on implicit 995 changes nothing
// until a pick. The saved port is the last one shown.
TEST(SettingsDialog, PickingTheTLSModeProposesItsUsualPort) {
  const struct {
    const char* name;
    TIdTLSMode startMode;
    int startPort;
    std::vector<std::pair<TIdTLSMode, int>> picks;  // a mode picked, the port shown after it
  } cases[] = {
      {"110 to 995 and back", TIdTLSMode::None, 110,
       {{TIdTLSMode::Implicit, 995}, {TIdTLSMode::Stls, 110}, {TIdTLSMode::Implicit, 995}, {TIdTLSMode::None, 110}}},
      {"a chosen port stays", TIdTLSMode::None, 2110, {{TIdTLSMode::Implicit, 2110}, {TIdTLSMode::None, 2110}}},
      {"STLS on 110 stays", TIdTLSMode::None, 110, {{TIdTLSMode::Stls, 110}}},
      {"stored implicit on 995", TIdTLSMode::Implicit, 995, {{TIdTLSMode::Stls, 110}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TServerSettings settings;
    settings.TLS = c.startMode;
    settings.Port = c.startPort;
    AnswerSettingsDialog(
        [&c](QDialog& d) {
          EXPECT_EQ(Field<QSpinBox>(d, "ServerPort").value(), c.startPort);  // opening proposes nothing
          for (const auto& [mode, port] : c.picks) {
            PickTLS(d, mode);
            EXPECT_EQ(Field<QSpinBox>(d, "ServerPort").value(), port) << TLSModeName(mode);
          }
        },
        true);
    ASSERT_TRUE(RunSettingsDialog(nullptr, settings));
    EXPECT_EQ(settings.Port, c.picks.back().second);
  }
}

// The warning stays hidden without TLS whether checked or not, shows once STLS or implicit TLS
// runs unchecked, and hides again when the check is turned on; opening on unchecked STLS shows it
// from the start.
TEST(SettingsDialog, WarnsWhileTLSRunsWithoutTheCertificateCheck) {
  TServerSettings settings;
  AnswerSettingsDialog(
      [](QDialog& d) {
        auto& warning = Field<QLabel>(d, "UnverifiedWarning");
        auto& verify = Field<QCheckBox>(d, "ServerVerifyPeer");
        EXPECT_TRUE(warning.isHidden()) << "no TLS, checked";
        verify.setChecked(false);
        EXPECT_TRUE(warning.isHidden()) << "no TLS: no certificate to check";
        PickTLS(d, TIdTLSMode::Implicit);
        EXPECT_FALSE(warning.isHidden()) << "implicit TLS, unchecked";
        PickTLS(d, TIdTLSMode::Stls);
        EXPECT_FALSE(warning.isHidden()) << "STLS, unchecked";
        verify.setChecked(true);
        EXPECT_TRUE(warning.isHidden()) << "STLS, checked";
      },
      false);
  EXPECT_FALSE(RunSettingsDialog(nullptr, settings));

  settings.TLS = TIdTLSMode::Stls;
  settings.VerifyPeer = false;
  AnswerSettingsDialog([](QDialog& d) { EXPECT_FALSE(Field<QLabel>(d, "UnverifiedWarning").isHidden()); }, false);
  EXPECT_FALSE(RunSettingsDialog(nullptr, settings));
}

// The warning wraps over several lines; the dialog grows to show all of them,
// whether the warning shows from the start or appears later.
TEST(SettingsDialog, TheWarningShowsWhole) {
  // processEvents lets the layout settle first; a height of at least heightForWidth at the label's
  // width means no wrapped line is cut, and the geometry check keeps the label inside the dialog.
  const auto expectWhole = [](QDialog& d) {
    QApplication::processEvents();
    const QLabel& warning = Field<QLabel>(d, "UnverifiedWarning");
    ASSERT_FALSE(warning.isHidden());
    EXPECT_GE(warning.height(), warning.heightForWidth(warning.width()));
    EXPECT_TRUE(d.rect().contains(warning.geometry())) << "inside the dialog";
  };
  TServerSettings settings;
  AnswerSettingsDialog(
      [&](QDialog& d) {
        Field<QCheckBox>(d, "ServerVerifyPeer").setChecked(false);
        PickTLS(d, TIdTLSMode::Implicit);
        expectWhole(d);
      },
      false);
  EXPECT_FALSE(RunSettingsDialog(nullptr, settings));
  settings.TLS = TIdTLSMode::Implicit;
  settings.VerifyPeer = false;
  AnswerSettingsDialog(expectWhole, false);
  EXPECT_FALSE(RunSettingsDialog(nullptr, settings));
}

// The inner timer is queued before Browse is clicked and fires inside the chooser's nested modal
// loop. Choosing the shared test CA file stores its path, while cancelling keeps /kept/ca.pem;
// either way the outer dialog is then accepted.
TEST(SettingsDialog, CAFileComesFromTheFileChooser) {
  const QString caFile = QString::fromStdString(SharedTestPKI().CAFile);
  const struct {
    const char* name;
    bool chosen;
    std::string expected;
  } cases[] = {{"chosen", true, SharedTestPKI().CAFile}, {"chooser cancelled", false, "/kept/ca.pem"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TServerSettings settings;
    settings.CAFile = "/kept/ca.pem";
    AnswerSettingsDialog(
        [&](QDialog& d) {
          QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->objectName(), QStringLiteral("CAFileDialog"));
            if (!c.chosen) return chooser->reject();
            chooser->selectFile(caFile);
            static_cast<QDialog*>(chooser)->accept();  // QFileDialog::accept checks the file
          });
          Field<QToolButton>(d, "ServerCAFileBrowse").click();
        },
        true);
    ASSERT_TRUE(RunSettingsDialog(nullptr, settings));
    EXPECT_EQ(settings.CAFile, c.expected);
  }
}

}  // namespace

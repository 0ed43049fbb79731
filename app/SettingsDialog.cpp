/*
 * Builds the server settings dialog from a TServerSettings and reads the edited values back on OK.
 * CreateFields makes the named controls, filled from the settings. LayOut puts them into a form
 * layout on the dialog, which makes the dialog their owner. WireFields ties the TLS choice, the
 * check box and the browse button to the port proposal, the warning and the file dialog.
 * SettingsOf turns the controls back into settings, both for the warning on every change and for
 * the result, and the copies of TSettingsFields that hold the controls' pointers are used only
 * while the dialog lives.
 */
#include "app/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include "app/StatusText.h"

namespace {

// Top of the port spin box; with its bottom of 1 it matches the 1..65535 range a port override
// must parse to.
constexpr int kHighestPort = 65535;

// The dialog's editing controls, owned by the dialog.
struct TSettingsFields {
  QLineEdit* Host = nullptr;
  QLineEdit* Username = nullptr;
  QSpinBox* Port = nullptr;
  QComboBox* TLS = nullptr;
  QLineEdit* CAFile = nullptr;
  QToolButton* Browse = nullptr;
  QCheckBox* VerifyPeer = nullptr;
  QLabel* Warning = nullptr;

  // Works because CreateTLSChoice stores each mode as its int item data.
  TIdTLSMode Mode() const { return static_cast<TIdTLSMode>(TLS->currentData().toInt()); }
};

template <typename Widget, typename... Args>
Widget* Named(const char* name, Args&&... args) {
  // Created without a parent: the form layout later hands each widget to the dialog, which deletes
  // it.
  auto* widget = new Widget(std::forward<Args>(args)...);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QComboBox* CreateTLSChoice(TIdTLSMode current) {
  auto* choice = Named<QComboBox>("ServerTLS");
  for (const TIdTLSMode mode : {TIdTLSMode::None, TIdTLSMode::Stls, TIdTLSMode::Implicit})
    choice->addItem(QString::fromStdString(TLSModeLabel(mode)), static_cast<int>(mode));
  choice->setCurrentIndex(choice->findData(static_cast<int>(current)));
  return choice;
}

TSettingsFields CreateFields(const TServerSettings& settings) {
  TSettingsFields fields;
  fields.Host = Named<QLineEdit>("ServerHost", QString::fromStdString(settings.Host));
  fields.Username = Named<QLineEdit>("ServerUsername", QString::fromStdString(settings.Username));
  fields.Port = Named<QSpinBox>("ServerPort");
  // The range is set before the value because a spin box starts with a top of 99, so a stored 995
  // set first would be clamped to 99.
  fields.Port->setRange(1, kHighestPort);
  fields.Port->setValue(settings.Port);
  fields.TLS = CreateTLSChoice(settings.TLS);
  fields.CAFile = Named<QLineEdit>("ServerCAFile", QString::fromStdString(settings.CAFile));
  fields.CAFile->setPlaceholderText(QStringLiteral("（系統的憑證庫）"));
  fields.Browse = Named<QToolButton>("ServerCAFileBrowse");
  fields.Browse->setText(QStringLiteral("…"));
  fields.VerifyPeer = Named<QCheckBox>("ServerVerifyPeer", QStringLiteral("驗證伺服器的憑證"));
  fields.VerifyPeer->setChecked(settings.VerifyPeer);
  fields.Warning = Named<QLabel>(
      "UnverifiedWarning", QStringLiteral("警告：不驗證伺服器的憑證，冒充的伺服器也能取得您的密碼。"));
  fields.Warning->setStyleSheet(QStringLiteral("color: #b00000;"));
  fields.Warning->setWordWrap(true);
  return fields;
}

TServerSettings SettingsOf(const TSettingsFields& fields) {
  TServerSettings settings;
  settings.Host = fields.Host->text().trimmed().toStdString();
  settings.Username = fields.Username->text().trimmed().toStdString();
  settings.Port = fields.Port->value();
  settings.TLS = fields.Mode();
  settings.CAFile = fields.CAFile->text().trimmed().toStdString();
  settings.VerifyPeer = fields.VerifyPeer->isChecked();
  return settings;
}

void ChooseCAFile(QWidget* parent, QLineEdit& caFile) {
  QFileDialog dialog(parent, QStringLiteral("選擇 CA 憑證檔"));
  dialog.setObjectName(QStringLiteral("CAFileDialog"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("PEM 憑證 (*.pem *.crt)"), QStringLiteral("全部檔案 (*)")});
  if (!caFile.text().trimmed().isEmpty()) dialog.selectFile(caFile.text().trimmed());
  // Only an accepted choice with a file replaces the text; cancelling keeps what was typed.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    caFile.setText(dialog.selectedFiles().first());
}

// The port follows the TLS mode while it holds the other mode's usual port;
// the warning shows while TLS is on without the certificate check, and the
// dialog grows (or shrinks back) to the lines the wrapped warning needs.
void WireFields(QDialog& dialog, const TSettingsFields& fields) {
  const auto showWarning = [&dialog, fields] {
    const bool show = IsUnverifiedTLS(SettingsOf(fields));
    // Nothing to do while the warning's visibility already matches, so the dialog is resized only
    // when the warning appears or goes.
    if (show == fields.Warning->isVisibleTo(&dialog)) return;
    fields.Warning->setVisible(show);
    // Before exec the dialog is not shown yet, so the first call only sets the label's visibility
    // and the layout sizes the dialog when it opens.
    if (dialog.isVisible()) dialog.adjustSize();
  };
  QObject::connect(fields.TLS, &QComboBox::currentIndexChanged, &dialog, [fields, showWarning] {
    // Runs before the warning check. For example, switching to implicit TLS with 110 in the box
    // gives 995, and switching back to none gives 110.
    fields.Port->setValue(ProposedPort(fields.Mode(), fields.Port->value()));
    showWarning();
  });
  QObject::connect(fields.VerifyPeer, &QCheckBox::toggled, &dialog, showWarning);
  QObject::connect(fields.Browse, &QToolButton::clicked, &dialog,
                   [&dialog, fields] { ChooseCAFile(&dialog, *fields.CAFile); });
  // Brings the warning in line with the loaded settings: it stays hidden unless the stored mode
  // encrypts and VerifyPeer is off.
  showWarning();
}

QWidget* CAFileRow(const TSettingsFields& fields) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fields.CAFile);
  layout->addWidget(fields.Browse);
  return row;
}

void LayOut(QDialog& dialog, const TSettingsFields& fields, QDialogButtonBox* buttons) {
  auto* form = new QFormLayout(&dialog);
  form->addRow(QStringLiteral("POP3 伺服器："), fields.Host);
  form->addRow(QStringLiteral("使用者名稱："), fields.Username);
  form->addRow(QStringLiteral("加密："), fields.TLS);
  form->addRow(QStringLiteral("連接埠："), fields.Port);
  form->addRow(QStringLiteral("CA 憑證檔："), CAFileRow(fields));
  form->addRow(fields.VerifyPeer);
  form->addRow(fields.Warning);
  form->addRow(buttons);
}

}  // namespace

bool RunSettingsDialog(QWidget* parent, TServerSettings& settings) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("SettingsDialog"));
  dialog.setWindowTitle(QStringLiteral("伺服器設定"));
  const TSettingsFields fields = CreateFields(settings);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  LayOut(dialog, fields, buttons);
  // Runs after LayOut, so the warning is already a child of the dialog when its visibility is
  // first compared.
  WireFields(dialog, fields);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Read while the dialog still lives; its controls go with it at the end of this function.
  settings = SettingsOf(fields);
  return true;
}

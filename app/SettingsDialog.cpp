#include "app/SettingsDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

bool RunSettingsDialog(QWidget* parent, TServerSettings& settings) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("SettingsDialog"));
  dialog.setWindowTitle(QStringLiteral("伺服器設定"));
  auto* host = new QLineEdit(QString::fromStdString(settings.Host));
  host->setObjectName(QStringLiteral("ServerHost"));
  auto* user = new QLineEdit(QString::fromStdString(settings.Username));
  user->setObjectName(QStringLiteral("ServerUsername"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QStringLiteral("POP3 伺服器："), host);
  form->addRow(QStringLiteral("使用者名稱："), user);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  settings.Host = host->text().trimmed().toStdString();
  settings.Username = user->text().trimmed().toStdString();
  return true;
}

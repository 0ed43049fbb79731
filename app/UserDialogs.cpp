/*
 * Implements the dialog interface with Qt's own dialogs. Each call builds a modal dialog on the
 * stack, runs it with exec() and turns the user's answer into the interface's return value. The
 * message, error and question boxes are forced to plain text, so angle brackets or ampersands in
 * the text show as written.
 */
#include "app/UserDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "app/SettingsDialog.h"

namespace {
// The filter of the save dialog: one entry, all files.
const QString kSaveFilter = QStringLiteral("全部檔案 (*.*)");
}  // namespace

void TQtDialogs::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
  // Without this, Qt guesses the format and could render text that looks like HTML as rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TQtDialogs::ShowError(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);  // a server's text is never markup
  box.exec();
}

std::optional<std::string> TQtDialogs::AskPassword(QWidget* parent, const QString& caption,
                                                   const QString& username) {
  bool accepted = false;
  // Password echo masks the typed characters; accepted stays false when the user cancels or closes
  // the dialog.
  const QString password = QInputDialog::getText(
      parent, caption, QStringLiteral("%1 的密碼：").arg(username), QLineEdit::Password,
      QString(), &accepted);
  if (!accepted) return std::nullopt;
  // The answer leaves Qt as UTF-8 bytes.
  return password.toStdString();
}

bool TQtDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setTextFormat(Qt::PlainText);
  // Return answers Yes.
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> TQtDialogs::AskSaveFileName(QWidget* parent, const QString& folder,
                                                   const QString& proposedName) {
  QFileDialog dialog(parent);
  // With no folder given, the dialog keeps Qt's default starting directory.
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setObjectName(QStringLiteral("SaveDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(kSaveFilter);
  dialog.selectFile(proposedName);
  // A cancel, or an accept with no file selected, both give nothing; otherwise the first selected
  // path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

bool TQtDialogs::EditServerSettings(QWidget* parent, TServerSettings& settings) {
  return RunSettingsDialog(parent, settings);
}

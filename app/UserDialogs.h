#pragma once
// Every conversation the window holds with the user: message boxes, the
// password prompt, the save dialog and the settings dialog. The window talks
// to this interface only, so tests can record the texts and answer in the
// user's place; TQtDialogs is the real thing.
#include <QString>
#include <optional>
#include <string>

#include "app/ServerSettings.h"

class QWidget;

class TUserDialogs {
public:
  virtual ~TUserDialogs() = default;

  // A message box with the text and one OK button; returns when it is closed.
  virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
  // An error box (error icon, one OK button); returns when it is closed.
  virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;
  // Asks for the mailbox password with masked input; nothing when cancelled.
  virtual std::optional<std::string> AskPassword(QWidget* parent, const QString& caption,
                                                 const QString& username) = 0;
  // A question with Yes and No (Yes the default); whether Yes was chosen.
  virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
  // The save dialog (all files), opening in folder (the working folder when
  // empty) and proposing a file name; the chosen path, or nothing when
  // cancelled.
  virtual std::optional<QString> AskSaveFileName(QWidget* parent, const QString& folder,
                                                 const QString& proposedName) = 0;
  // Lets the user edit the server settings; false when cancelled.
  virtual bool EditServerSettings(QWidget* parent, TServerSettings& settings) = 0;
};

// The dialogs of the Qt toolkit.
class TQtDialogs : public TUserDialogs {
public:
  void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
  std::optional<std::string> AskPassword(QWidget* parent, const QString& caption,
                                         const QString& username) override;
  bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
  std::optional<QString> AskSaveFileName(QWidget* parent, const QString& folder,
                                         const QString& proposedName) override;
  bool EditServerSettings(QWidget* parent, TServerSettings& settings) override;
};

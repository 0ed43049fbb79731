#pragma once
// Dialogs for tests.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/UserDialogs.h"

// Answers every box and dialog in the user's place and records what was shown.
class TRecordingDialogs : public TUserDialogs {
public:
  struct Box {
    bool error;
    QString caption;
    QString text;
  };
  std::vector<Box> boxes;

  std::optional<std::string> passwordAnswer;  // nothing: the user cancels
  int passwordQuestions = 0;
  std::optional<QString> saveAnswer;          // nothing: the user cancels
  std::vector<QString> proposedNames;

  void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
    boxes.push_back({false, caption, text});
  }
  void ShowError(QWidget*, const QString& caption, const QString& text) override {
    boxes.push_back({true, caption, text});
  }
  std::optional<std::string> AskPassword(QWidget*, const QString&, const QString&) override {
    ++passwordQuestions;
    return passwordAnswer;
  }
  std::vector<QString> saveFolders;           // the folder each save dialog opened in
  std::optional<QString> AskSaveFileName(QWidget*, const QString& folder, const QString& proposedName) override {
    saveFolders.push_back(folder);
    proposedNames.push_back(proposedName);
    return saveAnswer;
  }
  bool yesAnswer = false;
  std::vector<QString> questions;
  bool AskYesNo(QWidget*, const QString&, const QString& text) override {
    questions.push_back(text);
    return yesAnswer;
  }
  int settingsQuestions = 0;
  std::optional<TServerSettings> settingsAnswer;  // nothing: the settings dialog is cancelled
  bool EditServerSettings(QWidget*, TServerSettings& settings) override {
    ++settingsQuestions;
    if (!settingsAnswer) return false;
    settings = *settingsAnswer;
    return true;
  }

  // The only box shown so far, as "error: text" or "message: text".
  std::string OnlyBox() const;
};

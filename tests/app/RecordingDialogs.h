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
  std::optional<QString> AskSaveFileName(QWidget*, const QString& proposedName) override {
    proposedNames.push_back(proposedName);
    return saveAnswer;
  }
  int settingsQuestions = 0;  // the settings dialog is always cancelled
  bool EditServerSettings(QWidget*, TServerSettings&) override {
    ++settingsQuestions;
    return false;
  }

  // The only box shown so far, as "error: text" or "message: text".
  std::string OnlyBox() const;
};

#pragma once
// Keeps a second command from starting while one waits for the server: the
// window processes pending events during every wait, so a click could
// otherwise start another command on the same connection and message.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

// While alive, marks the window busy and disables the given controls; on
// destruction (also when an exception passes) enables them again. A control
// that had the keyboard focus loses it while disabled and gets it back, so
// Return and Space keep working where the user left them.
class TBusyGuard {
public:
  TBusyGuard(bool& busy, const std::vector<QWidget*>& controls) : busy_(busy), controls_(controls) {
    QWidget* focus = QApplication::focusWidget();
    if (std::find(controls_.begin(), controls_.end(), focus) != controls_.end()) focus_ = focus;
    busy_ = true;
    for (QWidget* control : controls_) control->setEnabled(false);
  }
  ~TBusyGuard() {
    for (QWidget* control : controls_) control->setEnabled(true);
    busy_ = false;
    if (focus_ && focus_->isVisible()) focus_->setFocus();
  }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
  bool& busy_;
  const std::vector<QWidget*>& controls_;
  QPointer<QWidget> focus_;
};

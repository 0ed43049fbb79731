#pragma once
// Keeps a second command from starting while one waits for the server: the
// window processes pending events during every wait, so a click could
// otherwise start another command on the same connection and message.
#include <QWidget>
#include <vector>

// While alive, marks the window busy and disables the given controls; on
// destruction (also when an exception passes) enables them again.
class TBusyGuard {
public:
  TBusyGuard(bool& busy, const std::vector<QWidget*>& controls) : busy_(busy), controls_(controls) {
    busy_ = true;
    for (QWidget* control : controls_) control->setEnabled(false);
  }
  ~TBusyGuard() {
    for (QWidget* control : controls_) control->setEnabled(true);
    busy_ = false;
  }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
  bool& busy_;
  const std::vector<QWidget*>& controls_;
};

/*
 * Describes the recorded boxes for failure output: one box's kind and text, or how many.
 */
#include "RecordingDialogs.h"

std::string TRecordingDialogs::OnlyBox() const {
  if (boxes.size() != 1) return "boxes shown: " + std::to_string(boxes.size());
  return std::string(boxes[0].error ? "error: " : "message: ") + boxes[0].text.toStdString();
}

/*
 * TProgressBar redraws one line on a descriptor, over itself with a carriage return, and erases it
 * when finished or destroyed. With a known total it shows a bar, percent and MiB; with none, only
 * the MiB so far. The results of write are ignored, so the bar never fails the work.
 */
#include "app/cli/ProgressBar.h"

#include <algorithm>
#include <unistd.h>

#include "headers/IdGlobal.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

void WriteText(int fd, const std::string& text) { (void)!write(fd, text.data(), text.size()); }

}  // namespace

TProgressBar::TProgressBar(int fd, std::int64_t total, bool enabled) : fd_(fd), total_(total), enabled_(enabled) {}

TProgressBar::TProgressBar(int fd, std::int64_t total) : TProgressBar(fd, total, isatty(fd) == 1) {}

TProgressBar::~TProgressBar() { Finish(); }

std::string TProgressBar::Line(std::int64_t done, std::int64_t total) {
  if (total <= 0) return Format("%.1f MiB", static_cast<double>(done) / kMiB);
  const std::int64_t shown = std::clamp<std::int64_t>(done, 0, total);
  const int filled = static_cast<int>(shown * kWidth / total);
  const int percent = static_cast<int>(shown * 100 / total);
  std::string line = "[";
  line.append(filled, '#').append(kWidth - filled, ' ').append("] ");
  return line + Format("%3d%% %.1f/%.1f MiB", percent, static_cast<double>(shown) / kMiB, static_cast<double>(total) / kMiB);
}

void TProgressBar::Update(std::int64_t done) {
  if (!enabled_) return;
  // Redraws only when the step changes: each whole percent with a total, else each whole MiB. With
  // total 2000000, done 19999 is step 0 and 20000 is step 1.
  const std::int64_t step = total_ > 0 ? done * 100 / total_ : done / static_cast<std::int64_t>(kMiB);
  if (step == lastStep_) return;
  lastStep_ = step;
  WriteText(fd_, "\r" + Line(done, total_));
  drawn_ = true;
}

void TProgressBar::Finish() {
  if (!drawn_) return;
  WriteText(fd_, "\r\033[K");
  drawn_ = false;
}

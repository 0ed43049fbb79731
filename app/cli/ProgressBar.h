#pragma once
// A progress bar for a long download, drawn on one line of standard error and
// only when standard error is a terminal.
//
//   TProgressBar bar(STDERR_FILENO, size);   // size from LIST n; <= 0: unknown
//   connection.OnWork = [&](auto&, TWorkMode, std::int64_t done) { bar.Update(done); };
//   ...
//   bar.Finish();                              // clears the line
#include <cstdint>
#include <string>

class TProgressBar {
public:
  static constexpr int kWidth = 40;

  // enabled: draw at all (normally isatty(fd)).
  TProgressBar(int fd, std::int64_t total, bool enabled);
  TProgressBar(int fd, std::int64_t total);
  // Clears the line if the bar was drawn. Never throws.
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  // Redraws when the shown value changes (each whole percent, or each MiB
  // when the total is unknown).
  void Update(std::int64_t done);
  void Finish();

  // The line for a state, without the leading CR: "[#####   ]  12% 1.2/9.8 MiB".
  static std::string Line(std::int64_t done, std::int64_t total);

private:
  int fd_;
  std::int64_t total_;
  bool enabled_;
  bool drawn_ = false;
  std::int64_t lastStep_ = -1;
};

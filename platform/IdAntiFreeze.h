#pragma once
// Keeps a window responsive while its thread waits for the network.
//
// At most one anti-freeze exists per program. While it exists, is Active and
// the waiting code runs on the thread that created it (the main thread), socket
// waits are cut into slices of IdleTimeOut milliseconds and the processing step
// runs after each slice. While data keeps arriving no wait ever comes up
// empty, so the connection also asks for a busy step after each receive; that
// one runs once BusyInterval milliseconds have passed since the hook last ran.
// The step itself is a hook: the window sets
// OnProcessMessages to process its pending events (all of them, or one); the
// library alone does nothing there.
#include <chrono>
#include <functional>
#include <thread>

class TIdAntiFreeze {
public:
  // Records the calling thread as the main thread. Raises EIdException
  // "Only one TIdAntiFreeze can exist per program." when one already exists.
  TIdAntiFreeze();
  ~TIdAntiFreeze();
  TIdAntiFreeze(const TIdAntiFreeze&) = delete;
  TIdAntiFreeze& operator=(const TIdAntiFreeze&) = delete;

  bool Active = true;
  // true: a step processes every pending event; false: at most one.
  bool ApplicationHasPriority = true;
  // Length of one wait slice, in milliseconds.
  int IdleTimeOut = 250;
  // true: a step runs only when the wait found nothing to read (or is forced).
  bool OnlyWhenIdle = true;
  // Least time between two runs of the hook while data flows, in
  // milliseconds (0: after every receive).
  int BusyInterval = 50;
  // The processing step; the argument says whether to process all pending events.
  std::function<void(bool processAll)> OnProcessMessages;

  // The anti-freeze of the program, or nullptr.
  static TIdAntiFreeze* Instance();
  // Whether one exists, is Active, and the caller runs on its main thread.
  static bool InUse();
  // The processing step: runs the hook when the anti-freeze is in use and
  // (idle, or OnlyWhenIdle is false, or override). Does nothing otherwise.
  static void DoProcess(bool idle = true, bool override = false);
  // The busy step, for a wait that found data at once: runs the hook when the
  // anti-freeze is in use and BusyInterval has passed since the hook last ran
  // (whatever OnlyWhenIdle says). Does nothing otherwise.
  static void DoProcessWhileBusy();

private:
  using Clock = std::chrono::steady_clock;
  void RunHook();

  std::thread::id mainThread_;
  Clock::time_point lastRun_ = Clock::now();
};

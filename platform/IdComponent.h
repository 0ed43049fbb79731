#pragma once
// The notifications every mail class gives: status changes with a text, and
// work progress for reading and writing.
#include <cstdint>
#include <functional>
#include <string>

// A connection's state changes, as reported through OnStatus.
enum TIdStatus { hsResolving, hsConnecting, hsConnected, hsDisconnecting, hsDisconnected, hsStatusText };

// The direction of a piece of work.
enum TWorkMode { wmRead, wmWrite };

class TIdComponent;
using TIdStatusEvent = std::function<void(TIdComponent& sender, TIdStatus status, const std::string& statusText)>;
using TWorkBeginEvent = std::function<void(TIdComponent& sender, TWorkMode mode, std::int64_t workCountMax)>;
using TWorkEvent = std::function<void(TIdComponent& sender, TWorkMode mode, std::int64_t workCount)>;
using TWorkEndEvent = std::function<void(TIdComponent& sender, TWorkMode mode)>;

// The base of the mail classes: status and work-progress events.
//
// Work nests: BeginWork raises a per-mode count and only the outermost call
// (count 0 -> 1) fires OnWorkBegin and resets the running total; DoWork adds
// to the total and fires OnWork while work is open (it does nothing at count 0);
// EndWork fires OnWorkEnd when it closes the outermost level.
class TIdComponent {
public:
  TIdComponent() = default;
  virtual ~TIdComponent() = default;
  TIdComponent(const TIdComponent&) = delete;
  TIdComponent& operator=(const TIdComponent&) = delete;

  TIdStatusEvent OnStatus;
  TWorkBeginEvent OnWorkBegin;
  TWorkEvent OnWork;
  TWorkEndEvent OnWorkEnd;

  virtual void BeginWork(TWorkMode mode, std::int64_t size = 0);
  virtual void DoWork(TWorkMode mode, std::int64_t count);
  virtual void EndWork(TWorkMode mode);

  // The nesting count, declared size and running total of a mode.
  int WorkNesting(TWorkMode mode) const { return work_[mode].nesting; }
  std::int64_t WorkCountMax(TWorkMode mode) const { return work_[mode].countMax; }
  std::int64_t WorkCount(TWorkMode mode) const { return work_[mode].count; }

  // The text reported with a status: its message with the argument filled in
  // ("Resolving hostname %s.", "Connecting to %s.", "Connected.", ...).
  static std::string StatusText(TIdStatus status, const std::string& argument);

protected:
  // Fires OnStatus with the status's text.
  void DoStatus(TIdStatus status, const std::string& argument = std::string());

private:
  struct WorkState {
    int nesting = 0;
    std::int64_t countMax = 0;
    std::int64_t count = 0;
  };
  WorkState work_[2];
};

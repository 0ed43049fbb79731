#include "platform/IdAntiFreeze.h"

#include <atomic>

#include "headers/IdException.h"
#include "headers/IdResourceStrings.h"

namespace {
std::atomic<TIdAntiFreeze*> theAntiFreeze{nullptr};
}  // namespace

TIdAntiFreeze::TIdAntiFreeze() : mainThread_(std::this_thread::get_id()) {
  TIdAntiFreeze* expected = nullptr;
  if (!theAntiFreeze.compare_exchange_strong(expected, this))
    throw EIdException(RSIdText::AntiFreezeOnlyOne);
}

TIdAntiFreeze::~TIdAntiFreeze() {
  TIdAntiFreeze* self = this;
  theAntiFreeze.compare_exchange_strong(self, nullptr);
}

TIdAntiFreeze* TIdAntiFreeze::Instance() { return theAntiFreeze.load(); }

bool TIdAntiFreeze::InUse() {
  const TIdAntiFreeze* af = Instance();
  return af && af->Active && af->mainThread_ == std::this_thread::get_id();
}

void TIdAntiFreeze::DoProcess(bool idle, bool override) {
  if (!InUse()) return;
  TIdAntiFreeze* af = Instance();
  if (!(idle || !af->OnlyWhenIdle || override)) return;
  af->RunHook();
}

void TIdAntiFreeze::DoProcessWhileBusy() {
  if (!InUse()) return;
  TIdAntiFreeze* af = Instance();
  if (Clock::now() - af->lastRun_ < std::chrono::milliseconds(af->BusyInterval)) return;
  af->RunHook();
}

// The time is taken when the hook returns: a hook that took long (a dialog
// shown from it) does not make the next busy step due at once.
void TIdAntiFreeze::RunHook() {
  if (OnProcessMessages) OnProcessMessages(ApplicationHasPriority);
  lastRun_ = Clock::now();
}

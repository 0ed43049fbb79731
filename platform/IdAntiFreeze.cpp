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
  if (af->OnProcessMessages) af->OnProcessMessages(af->ApplicationHasPriority);
}

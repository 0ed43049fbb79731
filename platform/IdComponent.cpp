/*
 * Implements TIdComponent's nesting work counters and status texts; each mode keeps its own
 * WorkState, so a read and a write can be in progress at the same time.
 */
#include "platform/IdComponent.h"

#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"

void TIdComponent::BeginWork(TWorkMode mode, std::int64_t size) {
  WorkState& state = work_[mode];
  // Inner BeginWork calls only deepen the nesting, and their size is ignored: Begin(100) then
  // Begin(5) leaves countMax 100 and the running total untouched.
  if (++state.nesting != 1) return;
  state.countMax = size;
  state.count = 0;
  if (OnWorkBegin) OnWorkBegin(*this, mode, size);
}

void TIdComponent::DoWork(TWorkMode mode, std::int64_t count) {
  WorkState& state = work_[mode];
  if (state.nesting < 1) return;
  state.count += count;
  if (OnWork) OnWork(*this, mode, state.count);
}

void TIdComponent::EndWork(TWorkMode mode) {
  WorkState& state = work_[mode];
  // OnWorkEnd fires before the nesting drops, so a handler still sees WorkNesting 1; an unmatched
  // EndWork at 0 does nothing.
  if (state.nesting == 1 && OnWorkEnd) OnWorkEnd(*this, mode);
  if (state.nesting > 0) --state.nesting;
}

std::string TIdComponent::StatusText(TIdStatus status, const std::string& argument) {
  switch (status) {
    case hsResolving: return Format(RSIdText::StatusResolving, argument.c_str());
    case hsConnecting: return Format(RSIdText::StatusConnecting, argument.c_str());
    case hsConnected: return RSIdText::StatusConnected;
    case hsDisconnecting: return RSIdText::StatusDisconnecting;
    case hsDisconnected: return RSIdText::StatusDisconnected;
    case hsStatusText: break;
  }
  return Format(RSIdText::StatusText, argument.c_str());
}

void TIdComponent::DoStatus(TIdStatus status, const std::string& argument) {
  if (OnStatus) OnStatus(*this, status, StatusText(status, argument));
}

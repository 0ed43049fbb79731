#include "platform/IdIOHandler.h"

#include <cstring>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdResourceStrings.h"
#include "platform/IdAntiFreeze.h"

bool TIdIOHandler::Readable(int ms) {
  if (!Connected()) throw EIdConnClosedGracefully(RSIdText::ConnectionClosedGracefully);
  if (HasBufferedData()) return true;
  if (!TIdAntiFreeze::InUse()) return WaitReadable(ms);
  const int slice = TIdAntiFreeze::Instance()->IdleTimeOut > 0 ? TIdAntiFreeze::Instance()->IdleTimeOut : 1;
  return SlicedReadable(ms, slice);
}

// Waits in slices so the anti-freeze step can run between them. A limited
// wait takes its odd remainder first and then whole slices, so the last wait
// before giving up is always one full slice.

bool TIdIOHandler::SlicedReadable(int ms, int slice) {
  int first = slice;
  int rest = 0;
  if (ms != kWaitForever && ms > slice) {
    rest = (ms - 1) / slice;
    first = ms - rest * slice;
  } else if (ms != kWaitForever) {
    first = ms;
  }
  for (int wait = first;; wait = slice) {
    const bool readable = WaitReadable(wait) || HasBufferedData();
    TIdAntiFreeze::DoProcess(!readable);
    if (readable) return true;
    if (ms != kWaitForever && rest-- <= 0) return false;
    if (!Connected()) throw EIdConnClosedGracefully(RSIdText::ConnectionClosedGracefully);
  }
}

std::string SocketErrorMessage(int error) {
  return Format(RSIdText::SocketError, error, std::strerror(error));
}

void RaiseSocketError(int error) { throw EIdSocketError(error, SocketErrorMessage(error)); }

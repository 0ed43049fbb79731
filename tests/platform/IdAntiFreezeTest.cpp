/*
 * Tests the anti-freeze object that lets long network waits hand control back to the application.
 * At most one instance may exist at a time, and destroying it clears the registration. The static
 * DoProcess and DoProcessWhileBusy steps call OnProcessMessages depending on Active, OnlyWhenIdle,
 * ApplicationHasPriority and BusyInterval. A stream handler's Readable and a socket's timed
 * connect wait in slices of IdleTimeOut and run the step after each slice. Each test builds its
 * instance on the stack, so the next test starts with none registered.
 */
#include "platform/IdAntiFreeze.h"

#include <gtest/gtest.h>

#include <thread>

#include "headers/IdException.h"
#include "platform/IdIOHandlerSocket.h"
#include "platform/IdIOHandlerStream.h"
#include "support/Loopback.h"

namespace {

TEST(IdAntiFreeze, OnlyOneExistsPerProgram) {
  EXPECT_EQ(nullptr, TIdAntiFreeze::Instance());
  {
    TIdAntiFreeze first;
    EXPECT_EQ(&first, TIdAntiFreeze::Instance());
    // The second construction must throw, and the first instance must stay the registered one
    // afterwards.
    try {
      TIdAntiFreeze second;
      FAIL() << "no exception";
    } catch (const EIdException& e) {
      EXPECT_STREQ("Only one TIdAntiFreeze can exist per program.", e.what());
    }
    EXPECT_EQ(&first, TIdAntiFreeze::Instance());
  }
  // Leaving the block destroys the only instance, so the program is back to having none.
  EXPECT_EQ(nullptr, TIdAntiFreeze::Instance());
  EXPECT_FALSE(TIdAntiFreeze::InUse());
}

TEST(IdAntiFreeze, DefaultsAndUseOnlyOnTheMainThread) {
  TIdAntiFreeze af;
  EXPECT_TRUE(af.Active);
  EXPECT_TRUE(af.ApplicationHasPriority);
  EXPECT_EQ(250, af.IdleTimeOut);
  EXPECT_TRUE(af.OnlyWhenIdle);
  EXPECT_TRUE(TIdAntiFreeze::InUse());
  bool inUseElsewhere = true;
  // InUse reads false on another thread even while an active instance exists.
  std::thread([&] { inUseElsewhere = TIdAntiFreeze::InUse(); }).join();
  EXPECT_FALSE(inUseElsewhere);
  // Clearing Active is enough to make InUse false, though the instance still exists.
  af.Active = false;
  EXPECT_FALSE(TIdAntiFreeze::InUse());
}

TEST(IdAntiFreeze, TheStepRunsWhenIdleUnlessForcedOrAlways) {
  struct Case {
    const char* name;
    bool onlyWhenIdle, priority, idle, override;
    int runs;          // 1 when the hook runs
    bool processAll;   // its argument
  };
  // Read each row as the settings in, then the expected outcome. A busy step with OnlyWhenIdle
  // skips the hook unless override is set or OnlyWhenIdle is false. ApplicationHasPriority false
  // still runs the hook but passes false.
  const Case cases[] = {
      {"idle", true, true, true, false, 1, true},
      {"busy", true, true, false, false, 0, false},
      {"busy-override", true, true, false, true, 1, true},
      {"busy-not-only-when-idle", false, true, false, false, 1, true},
      {"one-message-at-a-time", true, false, true, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdAntiFreeze af;
    af.OnlyWhenIdle = c.onlyWhenIdle;
    af.ApplicationHasPriority = c.priority;
    int runs = 0;
    bool processAll = false;
    // The comma operator makes both the count and the argument update on every call.
    af.OnProcessMessages = [&](bool all) { ++runs, processAll = all; };
    TIdAntiFreeze::DoProcess(c.idle, c.override);
    EXPECT_EQ(c.runs, runs);
    EXPECT_EQ(c.processAll, processAll);
  }
}

TEST(IdAntiFreeze, TheBusyStepRunsOnceItsIntervalHasPassed) {
  struct Case {
    const char* name;
    bool active;
    bool onlyWhenIdle;
    int busyInterval;
    int runs;  // of three busy steps in a row
  };
  // BusyInterval 0 makes each of the three steps due. An interval of 1000000 ms cannot pass during
  // the test. An inactive instance never runs the hook.
  const Case cases[] = {
      {"every-step", true, true, 0, 3},
      {"also-when-not-only-idle", true, false, 0, 3},
      {"not-yet-due", true, true, 1000000, 0},
      {"inactive", false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIdAntiFreeze af;
    af.Active = c.active;
    af.OnlyWhenIdle = c.onlyWhenIdle;
    af.BusyInterval = c.busyInterval;
    int runs = 0;
    af.OnProcessMessages = [&](bool) { ++runs; };
    for (int i = 0; i < 3; ++i) TIdAntiFreeze::DoProcessWhileBusy();
    EXPECT_EQ(c.runs, runs);
  }
  TIdAntiFreeze af;
  EXPECT_EQ(50, af.BusyInterval);
}

TEST(IdAntiFreeze, ReadableWaitsInSlicesWithTheStepAfterEach) {
  TIdAntiFreeze af;
  af.IdleTimeOut = 250;
  int steps = 0;
  af.OnProcessMessages = [&](bool) { ++steps; };
  TIdIOHandlerStream silent;
  // With the Silent end action the empty stream does not end, so Readable spends its whole wait
  // and then returns false.
  silent.AtEnd = TIdIOHandlerStream::TEndAction::Silent;
  silent.Open();
  struct Case {
    int ms;
    int slices;
  };
  // The slice count is the wait divided by IdleTimeOut, rounded up, with at least one slice. For
  // example, 251 ms gives 2 slices and 600 ms gives 3, since 600 / 250 = 2.4.
  for (const Case c : {Case{100, 1}, Case{250, 1}, Case{251, 2}, Case{600, 3}}) {
    SCOPED_TRACE(c.ms);
    steps = 0;
    EXPECT_FALSE(silent.Readable(c.ms));
    EXPECT_EQ(c.slices, steps);
  }
  // Without a limit it waits until something arrives; here the step delivers it.
  steps = 0;
  af.OnProcessMessages = [&](bool) {
    if (++steps == 5) silent.AppendInput("x");
  };
  // The first four steps each end an empty slice. The fifth appends "x", and only then can the
  // unbounded wait end true.
  EXPECT_TRUE(silent.Readable(TIdIOHandler::kWaitForever));
  EXPECT_EQ(5, steps) << "the slice that finds data runs a busy step, which OnlyWhenIdle skips";
}

TEST(IdAntiFreeze, ATimedConnectRunsTheStepWhileItWaits) {
  TIdAntiFreeze af;
  af.IdleTimeOut = 20;
  int steps = 0;
  af.OnProcessMessages = [&](bool) { ++steps; };
  UnansweredListener silent;
  TIdIOHandlerSocket socket;
  // With a 200 ms limit and 20 ms slices, more than one step shows that the connect wait was cut
  // into slices.
  EXPECT_THROW(socket.ConnectTo(TIdConnectTarget{"127.0.0.1", silent.Port(), "", 0}, 200), EIdConnectTimeout);
  EXPECT_GT(steps, 1);
}

}  // namespace

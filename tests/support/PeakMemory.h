#pragma once
// How much memory a piece of work costs at its peak, measured in a child
// process so that nothing the test process holds counts and a run that goes
// wild cannot take the test process with it.
//
//   const TChildRun run = RunMeasured([&] { ... return 0; });
//   EXPECT_EQ(0, run.ExitCode);
//   EXPECT_LE(run.PeakGrowthKiB, 32 * 1024);
//
// The child is forked (threads of the test process, such as a scripted
// server, stay in the parent and keep serving). Its peak resident size is
// reset when the work starts; PeakGrowthKiB is the peak minus the resident
// size at that moment. Under AddressSanitizer the measure says little
// (quarantine and shadow memory): MemoryIsMeasured() is false there.
#include <functional>

struct TChildRun {
  int ExitCode = -1;        // what work returned; -1 when the child did not end normally
  long PeakGrowthKiB = -1;  // -1 when it could not be measured
};

TChildRun RunMeasured(const std::function<int()>& work);

bool MemoryIsMeasured();

/*
 * Tests the work progress events of TIdComponent and the status texts it builds. BeginWork and
 * EndWork keep a separate nesting count for each mode. Only the outermost Begin and End fire
 * events, and OnWork reports a running total of the counts passed to DoWork. StatusText puts the
 * given text into a fixed sentence for each status, except for free status text.
 */
#include "platform/IdComponent.h"

#include <gtest/gtest.h>

namespace {

TEST(IdComponent, WorkEventsFireOnlyAtTheOutermostLevel) {
  TIdComponent component;
  std::vector<std::string> events;
  component.OnWorkBegin = [&](TIdComponent&, TWorkMode mode, std::int64_t max) {
    events.push_back("begin " + std::to_string(mode) + " " + std::to_string(max));
  };
  component.OnWork = [&](TIdComponent&, TWorkMode mode, std::int64_t count) {
    events.push_back("work " + std::to_string(mode) + " " + std::to_string(count));
  };
  component.OnWorkEnd = [&](TIdComponent&, TWorkMode mode) { events.push_back("end " + std::to_string(mode)); };

  component.DoWork(wmRead, 5);  // no work open: nothing
  component.BeginWork(wmRead, 100);
  // Counts add up across nested levels: 10 here, then 10 + 5 = 15, as "work 0 15" below shows.
  component.DoWork(wmRead, 10);
  component.BeginWork(wmRead, 7);  // nested: no event, size kept
  component.DoWork(wmRead, 5);
  // The expected strings show that wmRead prints as 0 and wmWrite as 1.
  component.BeginWork(wmWrite, 3);  // the other mode counts on its own
  component.DoWork(wmWrite, 3);
  component.EndWork(wmWrite);
  component.EndWork(wmRead);
  component.EndWork(wmRead);
  // Nesting is already 0 here, so this end fires nothing and the count does not go below 0.
  component.EndWork(wmRead);  // unbalanced: ignored

  const std::vector<std::string> expected = {"begin 0 100", "work 0 10", "work 0 15", "begin 1 3",
                                             "work 1 3",    "end 1",     "end 0"};
  EXPECT_EQ(expected, events);
  // The maximum stays at the outer BeginWork's 100; the nested 7 does not replace it.
  EXPECT_EQ(100, component.WorkCountMax(wmRead));
  EXPECT_EQ(0, component.WorkNesting(wmRead));
}

TEST(IdComponent, StatusTexts) {
  // Each status with a fixed sentence ends in a full stop; for hsConnected the text passed in is
  // not used at all.
  EXPECT_EQ("Resolving hostname mail.example.org.", TIdComponent::StatusText(hsResolving, "mail.example.org"));
  EXPECT_EQ("Connecting to 127.0.0.1.", TIdComponent::StatusText(hsConnecting, "127.0.0.1"));
  EXPECT_EQ("Connected.", TIdComponent::StatusText(hsConnected, "ignored"));
  EXPECT_EQ("Disconnecting.", TIdComponent::StatusText(hsDisconnecting, ""));
  EXPECT_EQ("Disconnected.", TIdComponent::StatusText(hsDisconnected, ""));
  EXPECT_EQ("free text", TIdComponent::StatusText(hsStatusText, "free text"));
}

}  // namespace

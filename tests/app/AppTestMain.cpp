// The window tests need one QApplication for the whole program; the offscreen
// platform lets them run without a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <ctime>

int main(int argc, char* argv[]) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Times in the window are local times; the tests read them in UTC.
  setenv("TZ", "UTC0", 1);
  tzset();
  // Settings written by a test go to a test folder, never the user's own file.
  QStandardPaths::setTestModeEnabled(true);
  // The scripted servers play sessions without UIDL: the window keeps no
  // local store unless a test of the store turns it on (in a folder of its own).
  setenv("MAILREADER_USE_STORE", "false", 1);
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

/*
 * Checks how error boxes are titled and worded. ApplicationTitle takes the program file's name
 * before its first dot and capitalises it, with the rest in lower case. ErrorBoxText converts the
 * message for display, adding a full stop only when the last byte sorts after the full stop.
 */
#include "app/ErrorBox.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorBox, ApplicationTitleFromTheProgramFile) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/usr/bin/mailreader", "Mailreader"},
      {"build/app/MAILREADER", "Mailreader"},
      {"C:/Apps/Project1.exe", "Project1"},
      {"mail.reader.bin", "Mail"},
      {"x", "X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.path)), QString::fromUtf8(c.title));
  }
}

// '1' (0x31) and '/' (0x2F) sort after '.' (0x2E) and gain one. '-' (0x2D), '\n' and a closing
// quote do not. An empty message stays empty, with no full stop.
TEST(ErrorBox, FullStopWhenTheLastCharacterSortsAfterIt) {
  const struct {
    const char* name;
    std::string message;
    QString shown;
  } cases[] = {
      {"letter", "Not Connected", QStringLiteral("Not Connected.")},
      {"full stop already", "Connection Closed Gracefully.", QStringLiteral("Connection Closed Gracefully.")},
      {"server text ends in CR LF", " no such message\r\n", QStringLiteral(" no such message\r\n")},
      {"digit sorts after the full stop", "Socket Error # 111", QStringLiteral("Socket Error # 111.")},
      {"hyphen sorts before it", "wait -", QStringLiteral("wait -")},
      {"slash sorts after it", "a/", QStringLiteral("a/.")},
      {"Big5 text ends in a high byte", "\xA4\xA4\xA4\xE5", QStringLiteral("中文.")},
      {"UTF-8 text (a file name)", "Cannot create file \"Gr\xC3\xBC\xC3\x9F" "e.pdf\"", QStringLiteral("Cannot create file \"Grüße.pdf\"")},
      {"empty", "", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorBoxText(c.message), c.shown);
  }
}

}  // namespace

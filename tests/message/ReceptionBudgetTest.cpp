// Reception within the message's budget (headers/IdBudget.h): each limit at
// its edge, and the hostile shapes read whole, each with the outcome and the
// temporary files docs/LIMITS.md gives for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headers/IdBudget.h"
#include "message/IdMessage.h"
#include "support/HostileShapes.h"
#include "support/MessageFixtures.h"
#include "support/Sanitizers.h"

namespace {

// Sanitizer builds read smaller shapes: only their outcome counts there.
constexpr int kShapeDivisor = kUnderAddressSanitizer ? 4 : 1;

class ReceptionBudget : public ::testing::Test {
protected:
  void Receive(const std::string& messageText) { ReceiveMessage(messageText, message); }
  int AttachmentCount() const { return message.Parts.AttachmentCount(); }

  ScopedTempDir temp;
  TIdMessage message;
};

std::string Multipart(const std::string& parts) {
  return "Subject: t\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n" + parts + "--B--\r\nepilogue\r\n";
}

std::string TextParts(int count) {
  std::string parts;
  for (int i = 0; i < count; ++i) parts += "--B\r\n\r\npart " + std::to_string(i) + "\r\n";
  return parts;
}

// A message header is kept up to kMaxHeaderLines lines and kMaxHeaderBytes
// bytes; a field after them is read and dropped, and the body still comes.
TEST_F(ReceptionBudget, MessageHeaderUpToItsLimits) {
  const std::string subject = "Subject: s";
  struct Case {
    const char* name;
    std::string filler;
    bool kept;
  };
  const auto lines = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "X-A: 1\r\n";
    return text;
  };
  // Lines of 1000 bytes up to the byte limit less the subject, then less one byte.
  const auto bytes = [&](std::size_t total) {
    std::string text;
    for (std::size_t at = 0; at < total; at += 1000) {
      const std::size_t size = std::min<std::size_t>(1000, total - at);
      text += "X-B: " + std::string(size - 5, 'b') + "\r\n";
    }
    return text;
  };
  const Case cases[] = {
      {"lines: the last one kept", lines(kMaxHeaderLines - 1), true},
      {"lines: one too many", lines(kMaxHeaderLines), false},
      {"bytes: exactly at the limit", bytes(kMaxHeaderBytes - subject.size()), true},
      {"bytes: one over", bytes(kMaxHeaderBytes - subject.size() + 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receive(c.filler + subject + "\r\n\r\nbody\r\n");
    EXPECT_EQ(c.kept ? "s" : "", message.Subject);
    ASSERT_EQ(1, message.Body.Count());
    EXPECT_EQ("body", message.Body[0]);
  }
}

TEST_F(ReceptionBudget, PartsUpToTheLimitThenBodyText) {
  Receive(Multipart(TextParts(kMaxPartsPerMessage)));
  EXPECT_EQ(kMaxPartsPerMessage, message.Parts.Count());
  EXPECT_FALSE(message.LimitReached);
  EXPECT_EQ(1, message.Body.Count()) << "the epilogue";

  Receive(Multipart(TextParts(kMaxPartsPerMessage + 2)));
  ASSERT_EQ(kMaxPartsPerMessage, message.Parts.Count());
  EXPECT_TRUE(message.LimitReached);
  const auto* last = message.Parts.ItemAs<TIdText>(kMaxPartsPerMessage - 1);
  ASSERT_NE(nullptr, last);
  EXPECT_EQ("part " + std::to_string(kMaxPartsPerMessage - 1), last->TextLines[0]);
  // The boundary line that would start one part more is gone; what follows
  // it is body text, boundary lines too.
  const std::vector<std::string> rest{"", "part " + std::to_string(kMaxPartsPerMessage), "--B", "",
                                      "part " + std::to_string(kMaxPartsPerMessage + 1), "--B--", "epilogue"};
  EXPECT_EQ(rest, message.Body.Lines());
}

// A part's header is kept up to kMaxHeaderLines lines, as a message's: a
// field after them is not seen.
TEST_F(ReceptionBudget, PartHeaderLinesUpToTheLimit) {
  for (const int filler : {static_cast<int>(kMaxHeaderLines) - 1, static_cast<int>(kMaxHeaderLines)}) {
    SCOPED_TRACE(filler);
    std::string part = "--B\r\n";
    for (int i = 0; i < filler; ++i) part += "X-A: 1\r\n";
    part += "Content-Type: application/x-thing\r\n\r\ndata\r\n";
    Receive(Multipart(part));
    ASSERT_EQ(1, message.Parts.Count());
    EXPECT_EQ(filler < static_cast<int>(kMaxHeaderLines) ? 1 : 0, AttachmentCount());
  }
}

// Text beyond each text's own allowance is held in memory across all texts
// of a message up to kMessageTextMemoryBytes; later texts past their own
// allowance go to files, smaller ones stay in memory.
TEST_F(ReceptionBudget, TextHeldInMemoryAcrossTheMessage) {
  const std::string line = std::string(1000, 't') + "\r\n";
  std::string big;
  for (int i = 0; i < 1000; ++i) big += line;  // 1002000 bytes: under one text's bound
  constexpr int kBigParts = 6;                  // more than kMessageTextMemoryBytes in all
  std::string parts;
  for (int i = 0; i < kBigParts; ++i) parts += "--B\r\n\r\n" + big;
  const std::string small(static_cast<std::size_t>(kPartMemoryBytes) - 2, 's');
  parts += "--B\r\n\r\n" + small + "\r\n";
  Receive(Multipart(parts));
  ASSERT_EQ(kBigParts + 1, message.Parts.Count());
  std::int64_t held = 0;
  int inFiles = 0;
  for (int i = 0; i < kBigParts; ++i) {
    const auto* text = message.Parts.ItemAs<TIdText>(i);
    ASSERT_NE(nullptr, text);
    if (text->SavedFilePath.empty())
      held += static_cast<std::int64_t>(big.size());
    else
      ++inFiles;
  }
  EXPECT_LE(held, kMessageTextMemoryBytes + kBigParts * kPartMemoryBytes);
  EXPECT_GT(held, kMessageTextMemoryBytes - static_cast<std::int64_t>(big.size()));
  EXPECT_GT(inFiles, 0);
  EXPECT_TRUE(message.Parts.ItemAs<TIdText>(kBigParts)->SavedFilePath.empty()) << "within its own allowance";
  EXPECT_EQ(inFiles, temp.FileCount());
  EXPECT_FALSE(message.LimitReached);
}

// Each text may hold its own allowance whatever the others spent; beyond
// it, what is left of the message's allowance, up to one text's bound.
TEST(MessageSpending, TextAllowance) {
  TIdMessageSpending spent;
  EXPECT_EQ(kTextMemoryBytes, spent.TextBytesAllowed());
  EXPECT_EQ(kTextMemoryLines, spent.TextLinesAllowed());
  spent.KeepText(kPartMemoryBytes, kPartMemoryLines);
  EXPECT_EQ(0, spent.TextBytes) << "a text within its own allowance spends nothing";
  spent.KeepText(kMessageTextMemoryBytes - kTextMemoryBytes / 2 + kPartMemoryBytes, kPartMemoryLines + 2);
  EXPECT_EQ(kTextMemoryBytes / 2, spent.TextBytesAllowed());
  EXPECT_EQ(2, spent.TextLineEnds);
  spent.KeepText(kTextMemoryBytes / 2 + kPartMemoryBytes, 0);
  EXPECT_EQ(kPartMemoryBytes, spent.TextBytesAllowed()) << "all spent: the text's own allowance is left";
}

TEST(MessageSpending, PartFieldAllowance) {
  TIdMessageSpending spent;
  EXPECT_TRUE(spent.KeepPartFields(kMessagePartFieldBytes - 1));
  EXPECT_FALSE(spent.KeepPartFields(2));
  EXPECT_TRUE(spent.KeepPartFields(1));
  EXPECT_FALSE(spent.KeepPartFields(1));
}

// The fields and names parts keep count against one allowance per message;
// one that does not fit what is left is not kept.
TEST_F(ReceptionBudget, PartFieldsWithinTheMessageAllowance) {
  const std::string name(kMessagePartFieldBytes / 4, 'n');
  std::string parts;
  for (int i = 0; i < 3; ++i)
    parts += "--B\r\nContent-Type: application/x-" + std::to_string(i) + "; name=\"" + name + "\"\r\n\r\nd\r\n";
  Receive(Multipart(parts));
  ASSERT_EQ(3, message.Parts.Count());
  EXPECT_EQ(3, AttachmentCount()) << "classified from the whole header";
  const auto* first = message.Parts.ItemAs<TIdAttachment>(0);
  EXPECT_EQ(name, first->SuggestedName);
  EXPECT_EQ(0u, first->ContentType().rfind("application/x-0", 0));
  const auto* last = message.Parts.ItemAs<TIdAttachment>(2);
  EXPECT_EQ("", last->SuggestedName);
  EXPECT_EQ("", last->ContentType());
  EXPECT_EQ("d", AttachmentBytes(*last)) << "the content is kept";
  EXPECT_TRUE(message.LimitReached);
}

// A begin line that starts no block is body text, and does not make the
// text since the last part start afresh: such lines cannot keep a long body
// out of its file.
TEST_F(ReceptionBudget, BeginLinesThatStartNoBlockStayOneText) {
  std::string body;
  const int lines = static_cast<int>(kTextMemoryLines);
  for (int i = 0; i < lines; ++i) body += "begin 644 x\r\n";
  Receive("Subject: t\r\n\r\n" + body);
  EXPECT_EQ(0, message.Body.Count());
  ASSERT_EQ(1, message.Parts.Count());
  const auto* text = message.Parts.ItemAs<TIdText>(0);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(body, ReadFileBytes(text->SavedFilePath));
}

TEST_F(ReceptionBudget, HostileShapes) {
  for (const THostileShape& shape : HostileShapes(kShapeDivisor)) {
    SCOPED_TRACE(shape.Name);
    const int filesBefore = temp.FileCount();
    Receive(HostileShapeText(shape));
    EXPECT_EQ(shape.Parts, message.Parts.Count());
    EXPECT_EQ(shape.Attachments, AttachmentCount());
    EXPECT_EQ(shape.LimitReached, message.LimitReached);
    EXPECT_LE(temp.FileCount() - filesBefore, shape.FilesAtMost);
  }
}

}  // namespace

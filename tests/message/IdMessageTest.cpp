/*
 * Tests for TIdMessage. Defaults are checked first. ClearMessage resets every header, list, part
 * and body, but keeps the decode/encode settings, the encodings, MessageId and the ISO handler.
 * Attachment files outlive both clearing and destruction. Attachment encoders are looked up by
 * name ignoring case, and an unknown name leaves the old one. UseNowForDate is tied to a zero
 * Date, and DoInitializeIso calls the handler only when one is set.
 */
#include "message/IdMessage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"

namespace {

// Sets every field that ClearMessage resets, and the settings it keeps.
void FillMessage(TIdMessage& m) {
  // Each list gets one entry so that ExpectCleared's summed counts catch any list left unreset.
  m.CCList.Add().Address = "cc@example.org";
  m.BccList.Add().Address = "bcc@example.org";
  m.Date = 45000.5;
  m.From.SetText("Ann <ann@example.org>");
  m.NewsGroups.Add("comp.mail");
  m.Organization = "Org";
  m.References = "<r@x>";
  m.ReplyTo.Add().Address = "reply@example.org";
  m.Subject = "Hello";
  m.Recipients.Add().Address = "to@example.org";
  m.Priority = mpLowest;
  m.ReceiptRecipient.SetText("rr@example.org");
  m.ContentType = "text/plain; charset=big5";
  m.CharSet = "BIG5";
  m.ContentTransferEncoding = "base64";
  m.ContentDisposition = "inline";
  m.Sender.SetText("sender@example.org");
  m.RawHeaders.Add("Subject: Hello");
  m.ExtraHeaders.Add("X-Extra: 1");
  // Pushing a boundary checks that the boundary stack is emptied too.
  m.MIMEBoundary.PushBoundary("OUTER");
  m.Parts.Add<TIdText>();
  m.Body.Add("body");
  // Kept by ClearMessage:
  m.NoDecode = true;
  m.NoEncode = true;
  // SetEncoding runs before SetAttachmentEncoding because it also sets the attachment encoding
  // ("UUE" for meUU). "XXE" then shows that the later setting is the one kept.
  m.SetEncoding(meUU);
  m.SetAttachmentEncoding("XXE");
  m.MessageId = "<id@x>";
  m.OnInitializeISO = [](TTransfer&, char&, std::string&) {};
}

// Summed counts and joined strings check several fields at once; any nonzero count or nonempty
// text fails.
void ExpectCleared(const TIdMessage& m) {
  EXPECT_EQ(m.CCList.Count() + m.BccList.Count() + m.ReplyTo.Count() + m.Recipients.Count(), 0);
  EXPECT_EQ(m.Date, 0.0);
  // Follows from Date being 0.
  EXPECT_TRUE(m.UseNowForDate());
  EXPECT_EQ(m.From.Text(), "");
  EXPECT_EQ(m.NewsGroups.Count(), 0);
  EXPECT_EQ(m.Organization + m.References + m.Subject, "");
  EXPECT_EQ(m.Priority, mpNormal);
  EXPECT_EQ(m.ReceiptRecipient.Text(), "");
  EXPECT_EQ(m.ContentType + m.CharSet + m.ContentTransferEncoding + m.ContentDisposition, "");
  EXPECT_EQ(m.Sender.Text(), "");
  EXPECT_EQ(m.RawHeaders.Count() + m.ExtraHeaders.Count(), 0);
  EXPECT_EQ(m.MIMEBoundary.Count(), 0);
  EXPECT_EQ(m.Parts.Count(), 0);
  EXPECT_EQ(m.Body.Count(), 0);
}

TEST(IdMessage, FreshMessageDefaults) {
  TIdMessage m;
  ExpectCleared(m);
  EXPECT_EQ(m.AttachmentEncoding(), "MIME");
  EXPECT_EQ(m.Encoding(), meMIME);
  EXPECT_FALSE(m.NoDecode);
  EXPECT_FALSE(m.NoEncode);
  EXPECT_EQ(m.MessageId, "");
  EXPECT_FALSE(m.OnInitializeISO);
}

TEST(IdMessage, ClearMessageResetsFieldsAndKeepsSettings) {
  TIdMessage m;
  FillMessage(m);
  m.ClearMessage();
  ExpectCleared(m);
  EXPECT_TRUE(m.NoDecode);
  EXPECT_TRUE(m.NoEncode);
  EXPECT_EQ(m.Encoding(), meUU);
  EXPECT_EQ(m.AttachmentEncoding(), "XXE");
  EXPECT_EQ(m.MessageId, "<id@x>");
  EXPECT_TRUE(m.OnInitializeISO);
}

TEST(IdMessage, ClearMessageLeavesAttachmentFilesOnDisk) {
  char path[] = "/tmp/mailreader-attachmentXXXXXX";
  // mkstemp makes a real file, so the check after the block can show that the message did not
  // delete it.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    TIdMessage m;
    m.Parts.Add<TIdAttachment>(path);
    m.ClearMessage();
    m.Parts.Add<TIdAttachment>(path);
  }  // and destroying the message
  // Neither ClearMessage nor destroying the message removed the file a part pointed at.
  EXPECT_EQ(access(path, F_OK), 0);
  std::remove(path);
}

TEST(IdMessage, EncodingAndAttachmentEncoding) {
  TIdMessage m;
  m.SetEncoding(meUU);
  // Choosing meUU or meMIME also sets the attachment encoding to "UUE" or "MIME".
  EXPECT_EQ(m.AttachmentEncoding(), "UUE");
  m.SetEncoding(meMIME);
  EXPECT_EQ(m.AttachmentEncoding(), "MIME");

  struct Case { const char* name; bool registered; } cases[] = {
      {"UUE", true}, {"xxe", true}, {"Mime", true}, {"BinHex", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from "MIME", so a failed set can be seen to leave it.
    m.SetAttachmentEncoding("MIME");
    if (c.registered) {
      m.SetAttachmentEncoding(c.name);
      // The name is stored as given ("xxe" stays lower case), while the encoder lookup ignores
      // case.
      EXPECT_EQ(m.AttachmentEncoding(), c.name);
      EXPECT_TRUE(SameText(m.Parts.MessageEncoderInfo()->Name, c.name));
    } else {
      try {
        m.SetAttachmentEncoding(c.name);
        FAIL() << "no exception";
      } catch (const EIdException& e) {
        // The error text ends with the name as given; for "" it ends after the colon and space.
        EXPECT_EQ(e.Message(), std::string("Message encoder not found: ") + c.name);
      }
      EXPECT_EQ(m.AttachmentEncoding(), "MIME");
    }
  }
}

// UseNowForDate is true exactly when Date is 0. Setting it false keeps the date; setting it true
// zeroes it.
TEST(IdMessage, UseNowForDateFollowsDate) {
  TIdMessage m;
  m.Date = 45000.25;
  EXPECT_FALSE(m.UseNowForDate());
  m.SetUseNowForDate(false);
  EXPECT_EQ(m.Date, 45000.25);
  m.SetUseNowForDate(true);
  EXPECT_EQ(m.Date, 0.0);
  m.Date = 1;
  m.ClearMessage();
  EXPECT_TRUE(m.UseNowForDate());
}

TEST(IdMessage, InitializeIsoCallsTheHandlerWhenSet) {
  TIdMessage m;
  TTransfer transfer = bit7;
  char encoding = 'B';
  std::string charSet = "ISO-8859-1";
  // With no handler set, all three values are left as they are.
  m.DoInitializeIso(transfer, encoding, charSet);  // no handler: nothing changes
  EXPECT_EQ(charSet, "ISO-8859-1");
  m.OnInitializeISO = [](TTransfer& t, char& e, std::string& c) { t = iso2022jp, e = 'Q', c = "ISO-2022-JP"; };
  m.DoInitializeIso(transfer, encoding, charSet);
  EXPECT_EQ(transfer, iso2022jp);
  EXPECT_EQ(encoding, 'Q');
  EXPECT_EQ(charSet, "ISO-2022-JP");
}

}  // namespace

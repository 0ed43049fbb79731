/*
 * Tests how TIdMessage::ApplyHeaders turns RawHeaders lines into message fields, and how
 * ApplyListedHeaders does the same for the smaller set of fields that a list row uses. The
 * fixture's Apply replaces all raw lines and applies them to one shared message. Fields that
 * header processing does not touch, and the MIME boundary stack, therefore carry over between
 * calls within a test. The cases cover resets on empty input, charset and priority rules, boundary
 * pushes, which headers have encoded words decoded, fallbacks, newsgroup splitting, dates,
 * malformed addresses, and several mailboxes in From.
 */
#include "message/IdMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdInternetDate.h"
#include "message/IdMessageHeaders.h"

namespace {

class ApplyHeadersTest : public ::testing::Test {
protected:
  // Text search mode is global, so each test starts in single-byte mode, where no byte counts as
  // the lead byte of a double-byte character.
  void SetUp() override { SetSingleByteTextSearch(); }

  // Replaces the raw header lines by those of text and applies them.
  TIdMessage& Apply(std::string_view text) {
    // SetText replaces every earlier line, so only the given text is applied.
    message.RawHeaders.SetText(text);
    message.ApplyHeaders();
    return message;
  }

  // One message serves every Apply in a test. Loops either call ClearMessage or rely on
  // ApplyHeaders overwriting the fields it handles.
  TIdMessage message;
};

TEST_F(ApplyHeadersTest, NoHeadersOverwritesEveryFieldItHandles) {
  // Every handled field is first set to "old", so any field that ApplyHeaders left untouched would
  // show up as non-empty afterwards.
  message.Subject = message.Organization = message.References = message.MessageId = "old";
  message.ContentType = message.CharSet = message.ContentTransferEncoding = message.ContentDisposition = "old";
  message.From.SetText("old@example.org");
  message.Sender.SetText("old@example.org");
  message.ReceiptRecipient.SetText("old@example.org");
  message.Recipients.Add().Address = "old@example.org";
  message.CCList.Add().Address = "old@example.org";
  message.ReplyTo.Add().Address = "old@example.org";
  message.NewsGroups.Add("old");
  message.Priority = mpLowest;
  // Not handled by header processing:
  message.Body.Add("body");
  // These four are outside header processing and must keep their single entry.
  message.BccList.Add().Address = "bcc@example.org";
  message.ExtraHeaders.Add("X-Extra: 1");
  message.Parts.Add<TIdText>();

  Apply("");
  EXPECT_EQ(message.Subject + message.Organization + message.References + message.MessageId, "");
  EXPECT_EQ(message.ContentType + message.CharSet + message.ContentTransferEncoding + message.ContentDisposition, "");
  EXPECT_EQ(message.From.Text() + message.Sender.Text() + message.ReceiptRecipient.Text(), "");
  EXPECT_EQ(message.Recipients.Count() + message.CCList.Count() + message.ReplyTo.Count(), 0);
  EXPECT_EQ(message.NewsGroups.Count(), 0);
  // With no priority header at all, Priority falls back to mpNormal rather than keeping mpLowest.
  EXPECT_EQ(message.Priority, mpNormal);
  // An absent Date gives whatever ParseInternetDate yields for empty text.
  EXPECT_EQ(message.Date, ParseInternetDate(""));
  EXPECT_EQ(message.MIMEBoundary.Count(), 0);

  EXPECT_EQ(message.Body.Count(), 1);
  EXPECT_EQ(message.BccList.Count(), 1);
  EXPECT_EQ(message.ExtraHeaders.Count(), 1);
  EXPECT_EQ(message.Parts.Count(), 1);
}

TEST_F(ApplyHeadersTest, CharSetFromContentType) {
  // The charset value is upper-cased and stripped of quotes. It ends at ";" or at the end of the
  // text. A parameter name only has to end in "charset", and blanks around "=" keep it from being
  // recognised.
  struct Case { const char* contentType; const char* charSet; } cases[] = {
      {"text/plain; charset=\"big5\"", "BIG5"},
      {"text/plain; charset=big5; format=flowed", "BIG5"},
      {"text/plain", ""},
      {"text/plain; charset=big5 ; format=flowed", "BIG5 "},  // not trimmed
      {"text/plain; charset = big5", ""},                     // blanks around "=" are not recognised
      {"text/plain; x-charset=utf-8", "UTF-8"},               // any name ending in charset
      {"text/plain; charset=\"iso-8859-1", "ISO-8859-1"},     // no closing quote
      {"text/plain; CHARSET=Big5", "BIG5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    Apply(std::string("Content-Type: ") + c.contentType);
    EXPECT_EQ(message.ContentType, c.contentType);
    EXPECT_EQ(message.CharSet, c.charSet);
    // The free function ExtractCharSet must agree with what ApplyHeaders stored.
    EXPECT_EQ(ExtractCharSet(c.contentType), c.charSet);
  }
}

TEST_F(ApplyHeadersTest, PriorityRule) {
  // A Priority header is read before X-Priority. Text containing "urgent" (even "non-urgent") maps
  // to high, and "Non-Priority" maps to low. A number n, found after trimming blanks and reading
  // its leading digits, is stored as n - 1 in a byte. So "6" gives 5 and "0" wraps to 255, and
  // text that is no number counts as 3.
  struct Case { const char* priority; const char* xPriority; int byte; } cases[] = {
      {"urgent", "", mpHigh},
      {"", "2", mpHigh},
      {"normal", "", mpNormal},  // not a number: 3 - 1
      {"", "0", 255},            // kept outside the enumeration
      {"", "6", 5},
      {"", "1 (Highest)", mpHighest},
      {"", "5", mpLowest},
      {"non-urgent", "", mpHigh},  // "urgent" is tested first
      {"Non-Priority", "", mpLow},
      {"", "", mpNormal},
      {"", "abc", mpNormal},
      {"3", "1", mpNormal},  // Priority wins over X-Priority
      {"", "  4  ", mpLow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.priority) + "|" + c.xPriority);
    std::string raw;
    // A header is only written when its text is non-empty, so an empty column means the header is
    // absent, not present with an empty value.
    if (*c.priority) raw += std::string("Priority: ") + c.priority + "\r\n";
    if (*c.xPriority) raw += std::string("X-Priority: ") + c.xPriority + "\r\n";
    Apply(raw);
    // Cast to int so that out-of-enum values such as 255 compare as plain numbers.
    EXPECT_EQ(static_cast<int>(message.Priority), c.byte);
  }
}

TEST_F(ApplyHeadersTest, BoundaryIsPushedOnce) {
  // The boundary parameter sits on a tab-indented continuation line, so it is only found once the
  // header is unfolded. It comes back upper-cased.
  const char* raw = "Content-Type: multipart/mixed;\r\n\tboundary=\"xyz\"\r\n";
  Apply(raw);
  EXPECT_EQ(message.MIMEBoundary.CurrentBoundary(), "XYZ");
  // Applying the same headers again pushes the same boundary. That push is ignored because it
  // equals the top of the stack.
  Apply(raw);  // the same boundary again stays one entry
  EXPECT_EQ(message.MIMEBoundary.Count(), 1);
  // After ClearMessage, a fresh Apply still leaves exactly one entry holding the same boundary.
  message.ClearMessage();
  Apply(raw);
  EXPECT_EQ(message.MIMEBoundary.Count(), 1);
  EXPECT_EQ(message.MIMEBoundary.CurrentBoundary(), "XYZ");
}

// Only Subject, From, To and Cc have encoded words decoded. Organization, Sender and Reply-To keep
// the raw =?...?= text.
TEST_F(ApplyHeadersTest, OnlySubjectFromToAndCcAreDecoded) {
  Apply("Subject: =?ISO-8859-1?Q?caf=E9?=\r\n"
        "Organization: =?ISO-8859-1?Q?caf=E9?=\r\n"
        "From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>\r\n"
        "To: =?ISO-8859-1?Q?Z=F6e?= <zoe@example.org>, bob@example.org\r\n"
        "Cc: =?ISO-8859-1?Q?L=E9a?= <lea@example.org>\r\n"
        "Sender: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>\r\n"
        "Reply-To: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>\r\n"
        "Message-Id: <id-1@example.org>\r\n"
        "References: <r1@example.org> <r2@example.org>\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: inline\r\n");
  EXPECT_EQ(message.Subject, "caf\xE9");
  EXPECT_EQ(message.Organization, "=?ISO-8859-1?Q?caf=E9?=");
  EXPECT_EQ(message.From.Name, "Andr\xE9");
  EXPECT_EQ(message.From.Address, "andre@example.org");
  ASSERT_EQ(message.Recipients.Count(), 2);
  // The literal is split in two because a hex escape keeps consuming hex digits, and "\xF6e" would
  // be read as a single escape.
  EXPECT_EQ(message.Recipients[0].Name, "Z\xF6" "e");
  EXPECT_EQ(message.Recipients[1].Address, "bob@example.org");
  ASSERT_EQ(message.CCList.Count(), 1);
  EXPECT_EQ(message.CCList[0].Name, "L\xE9" "a");
  EXPECT_EQ(message.Sender.Name, "=?ISO-8859-1?Q?Andr=E9?=");
  ASSERT_EQ(message.ReplyTo.Count(), 1);
  EXPECT_EQ(message.ReplyTo[0].Name, "=?ISO-8859-1?Q?Andr=E9?=");
  EXPECT_EQ(message.MessageId, "<id-1@example.org>");
  EXPECT_EQ(message.References, "<r1@example.org> <r2@example.org>");
  EXPECT_EQ(message.ContentTransferEncoding, "base64");
  EXPECT_EQ(message.ContentDisposition, "inline");
}

// An empty Disposition-Notification-To falls back to Return-Receipt-To. A non-empty one wins over
// it.
TEST_F(ApplyHeadersTest, ReceiptRecipientFallsBackToReturnReceiptTo) {
  struct Case { const char* name; const char* raw; const char* address; } cases[] = {
      {"fallback", "Disposition-Notification-To:\r\nReturn-Receipt-To: rr@example.org\r\n", "rr@example.org"},
      {"first wins", "Disposition-Notification-To: dn@example.org\r\nReturn-Receipt-To: rr@example.org\r\n",
       "dn@example.org"},
      {"neither", "Subject: x\r\n", ""},
  };
  // No ClearMessage runs between rows, so the "neither" row also shows that ApplyHeaders resets
  // the field when neither header is present.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Apply(c.raw);
    EXPECT_EQ(message.ReceiptRecipient.Address, c.address);
  }
}

TEST_F(ApplyHeadersTest, NewsgroupsKeepQuotedCommas) {
  // The list is split at commas outside quotes, and blanks are trimmed from each item. A quoted
  // item keeps its quotes and its inner comma.
  Apply("Newsgroups: a, \"b, c\" ,d\r\n");
  ASSERT_EQ(message.NewsGroups.Count(), 3);
  EXPECT_EQ(message.NewsGroups[0], "a");
  EXPECT_EQ(message.NewsGroups[1], "\"b, c\"");
  EXPECT_EQ(message.NewsGroups[2], "d");
}

TEST_F(ApplyHeadersTest, DateIsParsed) {
  Apply("Date: Sun, 06 Nov 1994 08:49:37 +0800\r\n");
  EXPECT_EQ(message.Date, ParseInternetDate("Sun, 06 Nov 1994 08:49:37 +0800"));
  // Once a Date header is parsed, the message no longer asks for the current time as its date.
  EXPECT_FALSE(message.UseNowForDate());
}

// A list row's fields come out as ApplyHeaders sets them; no address header
// is parsed.
TEST_F(ApplyHeadersTest, ListedHeadersAreTheRowFieldsAsApplied) {
  const std::string header =
      "From: Amy <amy@example.org>\r\nTo: bob@example.org\r\nSubject: =?UTF-8?Q?caf=C3=A9?=\r\n"
      "Date: Sun, 06 Nov 1994 08:49:37 +0800\r\nContent-Type: text/plain; charset=big5\r\n"
      "Message-Id: <1@example.org>\r\n";
  // A second message is used so that the listed fields can be compared with a full ApplyHeaders of
  // the same lines.
  TIdMessage listed;
  listed.RawHeaders.SetText(header);
  listed.ApplyListedHeaders();
  Apply(header);
  EXPECT_EQ(listed.ContentType, message.ContentType);
  EXPECT_EQ(listed.CharSet, "BIG5");
  EXPECT_EQ(listed.Subject, message.Subject);
  EXPECT_EQ(listed.Date, message.Date);
  // ApplyListedHeaders leaves From, the recipients and MessageId empty, while the content type,
  // charset, subject and date match the full apply.
  EXPECT_EQ(listed.From.Address, "");
  EXPECT_EQ(listed.Recipients.Count(), 0);
  EXPECT_EQ(listed.MessageId, "");
}

// An address the parser rejects must not cost the message its other fields:
// the list command shows every message, even one with a malformed sender.
TEST_F(ApplyHeadersTest, RejectedAddressKeepsTheOtherHeaders) {
  const std::string bad = "<a@example.org> c@example.org";  // "@" after the closing ">"
  EXPECT_THROW(TIdEMailAddressItem().SetText(bad), EIdEmailParseError);

  const std::string good = "Subject: s\r\nFrom: f@example.org\r\nMessage-Id: <m@x>\r\n"
                           "Newsgroups: g\r\nTo: t@example.org\r\nCc: c@example.org\r\n"
                           "Organization: o\r\nDisposition-Notification-To: d@example.org\r\n"
                           "References: <r@x>\r\nReply-To: r@example.org\r\n"
                           "Date: Sun, 06 Nov 1994 08:49:37 +0000\r\nSender: s@example.org\r\n"
                           "X-Priority: 1\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n";
  for (const char* header : {"From", "To", "Cc", "Disposition-Notification-To", "Reply-To", "Sender"}) {
    SCOPED_TRACE(header);
    std::string raw = good;
    const std::string line = std::string(header) + ": ";
    // The search includes the preceding "\n" because "To: " also occurs inside
    // "Disposition-Notification-To: " and "Reply-To: ". Adding 1 skips that newline so the match
    // starts at the header name.
    const std::size_t at = raw.find("\n" + line) + 1;
    // Only the text up to the line's CRLF is replaced, so the other lines stay intact.
    raw.replace(at, raw.find("\r\n", at) - at, line + bad);
    message.ClearMessage();
    Apply(raw);

    EXPECT_EQ(message.Subject, "s");
    EXPECT_EQ(message.MessageId, "<m@x>");
    EXPECT_EQ(message.NewsGroups.Count(), 1);
    EXPECT_EQ(message.Organization, "o");
    EXPECT_EQ(message.References, "<r@x>");
    EXPECT_EQ(message.Date, ParseInternetDate("Sun, 06 Nov 1994 08:49:37 +0000"));
    // X-Priority 1 maps to mpHighest. The quoted boundary "b" is stored upper-cased.
    EXPECT_EQ(message.Priority, mpHighest);
    EXPECT_EQ(message.MIMEBoundary.CurrentBoundary(), "B");
    // The rejected field keeps what was parsed before the error; the others are whole.
    const auto expectAddress = [&](const char* field, const std::string& address, const char* good) {
      // The rejected header holds the address parsed before the throw. Every other address header
      // must hold its value from the good text.
      EXPECT_EQ(address, std::string(header) == field ? "a@example.org" : good) << field;
    };
    // Returns "" for an empty list, so a header that produced no entry reads as empty instead of
    // indexing past the end.
    const auto first = [](const TIdEMailAddressList& list) { return list.Count() > 0 ? list[0].Address : ""; };
    expectAddress("From", message.From.Address, "f@example.org");
    expectAddress("To", first(message.Recipients), "t@example.org");
    expectAddress("Cc", first(message.CCList), "c@example.org");
    expectAddress("Disposition-Notification-To", message.ReceiptRecipient.Address, "d@example.org");
    expectAddress("Reply-To", first(message.ReplyTo), "r@example.org");
    expectAddress("Sender", message.Sender.Address, "s@example.org");
  }
}

// From may name several mailboxes. The first goes to From and the rest go to AdditionalFrom in
// order. A comma inside quotes, or inside an unquoted display name followed by an address in angle
// brackets, does not start another mailbox.
TEST_F(ApplyHeadersTest, FromKeepsItsFirstMailboxAndListsTheOthers) {
  struct Case {
    const char* from;
    const char* name;
    const char* address;
    std::vector<std::string> others;
  } cases[] = {
      {"Amy <amy@example.org>, bob@example.org", "Amy", "amy@example.org", {"bob@example.org"}},
      {"a@example.org, \"Lee, Bo\" <b@example.org>, c@example.org", "", "a@example.org",
       {"b@example.org", "c@example.org"}},
      {"Amy <amy@example.org>", "Amy", "amy@example.org", {}},
      // A stray comma in a display name is no second mailbox.
      {"Smith, John <j@example.org>", "Smith, John", "j@example.org", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    // Clears the state left by the previous row before applying the next From.
    message.ClearMessage();
    Apply(std::string("From: ") + c.from + "\r\n");
    EXPECT_EQ(c.name, message.From.Name);
    EXPECT_EQ(c.address, message.From.Address);
    std::vector<std::string> others;
    for (int i = 0; i < message.AdditionalFrom.Count(); ++i) others.push_back(message.AdditionalFrom[i].Address);
    EXPECT_EQ(c.others, others);
  }
}

}  // namespace

// Message reception: whole messages, as a POP3 server sends them after
// "+OK", read from an in-memory connection.
#include "message/IdMessageClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coders/IdMessageCoder.h"
#include "headers/IdException.h"
#include "message/IdMessage.h"
#include "support/MemoryHandler.h"
#include "support/MessageFixtures.h"
#include "support/TestData.h"

namespace {

using Lines = std::vector<std::string>;

// kPartBytes is the in-memory bound as a size_t, for comparing with attachment sizes.
// kLargeAttachment is three times that, so such an attachment always ends up in a file (see
// AttachmentsInMemoryAndInFiles).
constexpr std::size_t kPartBytes = static_cast<std::size_t>(kPartMemoryBytes);
constexpr std::size_t kLargeAttachment = 3 * kPartBytes;

// size bytes of every value.
std::string AttachmentContent(std::size_t size) {
  std::string bytes;
  // Byte i is i*7 mod 256: 0, 7, 14, … 252, then 3 at i=37. Since 7 and 256 share no factor, any
  // 256 consecutive bytes take each of the 256 values once.
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 7 % 256);
  return bytes;
}

// A text part, then an attachment of AttachmentContent(size) in Base64.
std::string MessageWithAttachment(std::size_t size) {
  // The Base64 of the content is cut into lines of 76 characters, each ended by CR LF. For
  // example, 3 bytes give one line of 4 characters. Size 0 gives no lines at all, so the
  // attachment part is empty.
  const std::string oneLine = Base64Of(AttachmentContent(size));
  std::string encoded;
  for (std::size_t at = 0; at < oneLine.size(); at += 76) encoded += oneLine.substr(at, 76) + "\r\n";
  // Two parts follow: one with no headers holding "text", then the attachment, then the closing
  // "--b--". A received message therefore always has exactly 2 parts.
  return "Subject: a file\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\ntext\r\n--b\r\n"
         "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         encoded + "--b--\r\n";
}

// Turns a TStrings into a vector so gtest can compare and print it.
Lines LinesOf(const TStrings& strings) { return strings.Lines(); }

// What one part of a received message should be.
struct PartSpec {
  // Picks the check ExpectParts makes: text lines for pkText, file name and bytes otherwise.
  TIdMessageDecoderPartKind kind;
  std::string contentType;
  Lines textLines = {};        // text parts
  std::string fileName = {};   // attachments
  std::string bytesFile = {};  // attachments: tests/data/messages/<bytesFile>, or
  std::string bytes = {};      // the bytes themselves when bytesFile is empty
};

// Each test gets a new client and message, and a temporary directory under which the expected
// attachment files are looked for and counted.
class Reception : public ::testing::Test {
protected:
  // Reads a message as FetchMessage does; returns what ended the header.
  std::string Receive(const std::string& pop3Lines, std::vector<int> recvSizes = {}) {
    // Drops the previous reply's connection, so repeated Receive calls in one test each read only
    // their own reply.
    if (client.IOHandler() != nullptr) client.CloseConnection();  // a new reply each time
    // recvSizes, when given, limits how the memory connection hands out the reply; an empty list
    // hands it out as OpenOverMemory decides.
    peer = &OpenOverMemory(client, pop3Lines, std::move(recvSizes));
    // An empty result means a blank line ended the header and a body follows. "." means the
    // message ended inside the header, and no body is read.
    const std::string end = client.ReadMessageHeader(message, "");
    if (end.empty()) client.ReadMessageBody(message, ".");
    return end;
  }
  // Reads tests/data/messages/<name>, puts it in POP3 reply form with Pop3Lines, and receives it.
  std::string ReceiveFile(const std::string& name) { return Receive(Pop3Lines(ReadTestData("messages/" + name))); }

  void ExpectParts(const std::vector<PartSpec>& parts) {
    // Asserted, not only expected, so the loop below never indexes past the received parts.
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(message.Parts.Count()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE("part " + std::to_string(i));
      const PartSpec& want = parts[i];
      EXPECT_EQ(want.contentType, message.Parts[static_cast<int>(i)].ContentType());
      // Every non-text kind is checked as a TIdAttachment. A multipart container part such as
      // nested.eml's multipart/alternative is expected as a text part holding its preamble.
      if (want.kind == pkText) {
        const auto* text = message.Parts.ItemAs<TIdText>(static_cast<int>(i));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(want.textLines, LinesOf(text->TextLines));
        continue;
      }
      const auto* attachment = message.Parts.ItemAs<TIdAttachment>(static_cast<int>(i));
      ASSERT_NE(nullptr, attachment);
      EXPECT_EQ(want.fileName, attachment->SuggestedName);
      // An empty bytesFile means the expected bytes are written inline in the PartSpec.
      const std::string expected = want.bytesFile.empty() ? want.bytes : ReadTestData("messages/" + want.bytesFile);
      EXPECT_EQ(expected, AttachmentBytes(*attachment));
      // Every attachment in these message files is below the memory bound, so a file here would
      // mean the bound was applied wrongly.
      EXPECT_FALSE(attachment->InFile()) << "a small attachment stays in memory";
    }
  }

  ScopedTempDir temp;
  TIdMessageClient client;
  TIdMessage message;
  // Set by each Receive to the memory handler of the latest reply; null before the first.
  TIdIOHandlerStream* peer = nullptr;
};

TEST_F(Reception, MessagesOfEveryShape) {
  struct Case {
    const char* file;
    const char* subject;
    Lines body;
    std::vector<PartSpec> parts;
  };
  // body holds the message's own lines outside any part (preamble and epilogue) after POP3
  // unstuffing, so lines beginning with one or two dots come back as the file has them.
  const Case cases[] = {
      {"plain.eml", "Plain text", {"Line one", ".starts with a dot", "..two dots", "Line four"}, {}},
      {"mixed.eml",
       "Mixed",
       {"This is a multi-part message in MIME format.", "Second preamble line", "Epilogue line"},
       {{pkText,
         "text/plain; charset=us-ascii",
         {"Hello Bob,", ".a line that starts with a dot", "see the attachment."}},
        {pkAttachment, "application/octet-stream; name=\"data.bin\"", {}, "data.bin", "mixed-data.bin"}}},
      {"nested.eml",
       "Nested",
       {"Preamble", ""},
       {{pkText, "multipart/alternative; boundary=\"inner\"", {"alternative preamble"}},
        {pkText, "text/plain; charset=utf-8", {"Totals: 100% = 42 \xE2\x82\xAC, a long line that is softly broken"}},
        {pkText, "text/html; charset=utf-8", {"<p>Totals: 100% = 42 \xE2\x82\xAC</p>"}},
        {pkAttachment, "image/png; name=\"dot.png\"", {}, "dot.png", "nested-image.bin"}}},
      {"base64-single.eml",
       "Single Base64",
       {},
       {{pkText,
         "text/plain; charset=us-ascii",
         {"First line of the body.", "Second line, a little longer than the first one.",
          ".Third line starts with a dot."}}}},
      {"qp-single.eml",
       "Single QP",
       {},
       {{pkText,
         "text/plain; charset=iso-8859-1",
         {"Caf\xE9 au lait, a long line that is softly broken.", ".A line that starts with a dot ", "Last line"}}}},
      {"uuencode.eml",
       "Uuencoded",
       {"Here are two files.", "Between the files.", "After the files."},
       {{pkAttachment, "", {}, "fox.txt", "uu-long.bin"}, {pkAttachment, "", {}, "short.txt", "uu-short.bin"}}},
      {"xxencode.eml",
       "Xxencoded",
       {"One long file, one short.", "Done."},
       {{pkAttachment, "", {}, "fox.xxe", "uu-long.bin"}, {pkAttachment, "", {}, "short.xxe", "uu-short.bin"}}},
      // The message's own "8bit" must not hide the parts' headers.
      {"multipart-8bit.eml",
       "Eight bit",
       {},
       {{pkText, "text/plain; charset=iso-8859-1", {"Gr\xC3\xBC\xC3\x9F" "e"}},
        {pkAttachment, "application/octet-stream", {}, "report.pdf", "", "%PDF-1.4 tiny\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    message.ClearMessage();
    // "" means a blank line ended the header and the body was read up to the terminating ".".
    EXPECT_EQ("", ReceiveFile(c.file));
    EXPECT_EQ(c.subject, message.Subject);
    EXPECT_EQ("alice@example.org", message.From.Address);
    EXPECT_EQ(c.body, LinesOf(message.Body));
    ExpectParts(c.parts);
    // Reception must stop right after the terminator line, leaving nothing buffered for the next
    // command.
    EXPECT_EQ(0, client.InputBuffer().ByteCount()) << "the whole reply is read";
  }
}

// Header lines keep leading dots ("..x: y" stays as is), while body lines lose one ("..", "...",
// ".x" give ".", "..", ".x"). A whitespace-only line continues a field rather than ending the
// header.
TEST_F(Reception, LinesAtTheEdgesOfHeaderAndBody) {
  struct Case {
    const char* name;
    std::string input;
    std::string headerEnd;
    Lines rawHeaders;
    Lines body;
  } cases[] = {
      {"header ends at the end of message", "Subject: a\r\n..x: y\r\n.\r\n", ".", {"Subject: a", "..x: y"}, {}},
      {"dot lines in the body", "Subject: a\r\n\r\n..\r\n...\r\n.x\r\n.\r\n", "", {"Subject: a"}, {".", "..", ".x"}},
      {"LF line ends", "Subject: a\n\nbody\n.\n", "", {"Subject: a"}, {"body"}},
      {"continuation lines stay separate", "Subject: a\r\n b\r\n\r\n.\r\n", "", {"Subject: a", " b"}, {}},
      {"a blank-only continuation keeps the field going", "Subject: a\r\n \r\n\tb\r\nFrom: c\r\n\r\n.\r\n", "",
       {"Subject: a", " ", "\tb", "From: c"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessageClient fresh;
    TIdMessage received;
    // "+OK next" after each message lets the test check that reading stopped exactly at the
    // terminator.
    OpenOverMemory(fresh, c.input + "+OK next\r\n");
    const std::string end = fresh.ReadMessageHeader(received, "");
    EXPECT_EQ(c.headerEnd, end);
    // When the header ran into ".", the message has ended, and reading a body would consume the
    // next reply.
    if (end.empty()) fresh.ReadMessageBody(received, ".");
    EXPECT_EQ(c.rawHeaders, LinesOf(received.RawHeaders));
    EXPECT_EQ(c.body, LinesOf(received.Body));
    EXPECT_EQ("+OK next", fresh.ReadLine());
  }
}

TEST_F(Reception, TopReplyIsReadToItsEnd) {
  // Reads a TOP-style reply, which has a header and no body.
  OpenOverMemory(client, "Subject: only the header\r\nFrom: a@b.c\r\n\r\n.\r\n+OK next\r\n");
  // With "." as its end line, the header read consumes the blank line and the terminator itself
  // and returns ".". The very next line read is then the following reply.
  EXPECT_EQ(".", client.ReadMessageHeader(message, "."));
  EXPECT_EQ((Lines{"Subject: only the header", "From: a@b.c"}), LinesOf(message.RawHeaders));
  EXPECT_EQ("only the header", message.Subject);
  EXPECT_EQ("+OK next", client.ReadLine());
}

// With NoDecode set, no parts are built and no files written. Body keeps the raw MIME lines,
// boundary lines included, with only POP3 dot-unstuffing applied.
TEST_F(Reception, NoDecodeKeepsTheRawBody) {
  message.NoDecode = true;
  ReceiveFile("mixed.eml");
  EXPECT_EQ(0, message.Parts.Count());
  const Lines body = LinesOf(message.Body);
  ASSERT_GT(body.size(), 6u);
  EXPECT_EQ("--=_b1", body[2]);
  EXPECT_EQ(".a line that starts with a dot", body[7]);
  EXPECT_EQ("Epilogue line", body.back());
  EXPECT_EQ(0, temp.FileCount());
}

// The inner "--in--" closes the last inner part. The outer "--out--" that follows is then kept as
// body text, and the outer boundary is still on the stack, reported upper-cased.
TEST_F(Reception, OuterClosingLineAfterANestedLastPartIsBodyText) {
  Receive(Pop3Lines("Content-Type: multipart/mixed; boundary=out\n\n"
                    "--out\nContent-Type: multipart/alternative; boundary=in\n\n"
                    "--in\nContent-Type: text/plain\n\nhello\n--in--\n--out--\n"));
  ASSERT_EQ(2, message.Parts.Count());
  EXPECT_EQ((Lines{"hello"}), LinesOf(message.Parts.ItemAs<TIdText>(1)->TextLines));
  EXPECT_EQ((Lines{"--out--"}), LinesOf(message.Body));
  EXPECT_EQ("OUT", message.MIMEBoundary.CurrentBoundary());
}

// Each case ends with an empty boundary stack. Dash lines with no boundary to match are text: in
// the body, or inside a single encoded part. In the Base64 case the "--" line does not end the
// part, and the decoded pieces join into one line.
TEST_F(Reception, DashLinesWithoutAnOpenMultipart) {
  struct Case {
    const char* name;
    const char* message;
    Lines body;
    std::vector<Lines> textParts;
  } cases[] = {
      {"epilogue of a multipart", "Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b--\n--\n----\nafter\n",
       {"--", "----", "after"}, {{"one"}}},
      {"plain message", "Subject: s\n\n--\ntext\n", {"--", "text"}, {}},
      // A single-part body has no boundary lines: its dashes are its text.
      {"single encoded part", "Content-Transfer-Encoding: quoted-printable\n\nfirst\n----\nsecond=3F\n",
       {}, {{"first", "----", "second?"}}},
      {"single encoded part, --", "Content-Transfer-Encoding: base64\n\nQUJD\n--\nREVG\n", {}, {{"ABCDEF"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    message.ClearMessage();
    Receive(Pop3Lines(c.message));
    EXPECT_EQ(c.body, LinesOf(message.Body));
    ASSERT_EQ(c.textParts.size(), static_cast<std::size_t>(message.Parts.Count()));
    for (std::size_t i = 0; i < c.textParts.size(); ++i)
      EXPECT_EQ(c.textParts[i], LinesOf(message.Parts.ItemAs<TIdText>(static_cast<int>(i))->TextLines));
    EXPECT_EQ(0, message.MIMEBoundary.Count());
  }
}

// The message ends inside the second part's header. The first part is kept, Truncated is set, and
// the read-work nesting is back to zero afterwards.
TEST_F(Reception, EndOfMessageInsideAPartHeaderIsACut) {
  // The parts before the cut stay; the message says it was cut off.
  Receive(Pop3Lines("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nfirst\n--b\nContent-Type: text/plain\n"));
  ASSERT_EQ(1, message.Parts.Count());
  EXPECT_EQ(Lines{"first"}, LinesOf(message.Parts.ItemAs<TIdText>(0)->TextLines));
  EXPECT_TRUE(message.Truncated);
  EXPECT_EQ(0, client.WorkNesting(wmRead));
  message.ClearMessage();
  // ClearMessage also resets the Truncated flag.
  EXPECT_FALSE(message.Truncated);
}

// Each reply is cut 10 bytes before its closing boundary, so the connection ends inside the
// attachment. The exception passes out of Receive, and only the finished text part stays. An
// attachment that had already moved to a file leaves that file behind.
TEST_F(Reception, ConnectionLostInsideAnAttachment) {
  struct Case {
    const char* name;
    std::string reply;
    int files;
  };
  const std::string small = Pop3Lines(ReadTestData("messages/mixed.eml"));
  const std::string large = Pop3Lines(MessageWithAttachment(kLargeAttachment));
  const Case cases[] = {
      {"held in memory", small.substr(0, small.find("--=_b1--") - 10), 0},
      {"in a file: the file stays", large.substr(0, large.find("--b--") - 10), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    message.ClearMessage();
    EXPECT_THROW(Receive(c.reply), EIdConnClosedGracefully);
    ASSERT_EQ(1, message.Parts.Count()) << "only the complete text part";
    EXPECT_NE(nullptr, message.Parts.ItemAs<TIdText>(0));
    EXPECT_EQ(c.files, temp.FileCount());
    // Even on the exception, every read-work begin has a matching end.
    EXPECT_EQ(0, client.WorkNesting(wmRead));
  }
}

// An attachment is held in memory up to kPartMemoryBytes; one byte more and
// it goes on in a new temporary file, which outlives the message.
TEST_F(Reception, AttachmentsInMemoryAndInFiles) {
  // The sizes cover the edges: 0 and 1, exactly kPartBytes (still in memory), kPartBytes + 1 (the
  // first size put in a file), and three times the bound.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPartBytes, kPartBytes + 1, kLargeAttachment}) {
    SCOPED_TRACE(size);
    message.ClearMessage();
    ASSERT_EQ("", Receive(Pop3Lines(MessageWithAttachment(size))));
    ASSERT_EQ(2, message.Parts.Count());
    const auto* attachment = message.Parts.ItemAs<TIdAttachment>(1);
    ASSERT_NE(nullptr, attachment);
    EXPECT_EQ(AttachmentContent(size), AttachmentBytes(*attachment));
    EXPECT_EQ(static_cast<std::int64_t>(size), attachment->ContentSize());
    ASSERT_EQ(size > kPartBytes, attachment->InFile());
    if (!attachment->InFile()) continue;
    const std::string path = attachment->SavedFilePath;
    // File names start with "Mai" under the temporary directory and end in ".TMP". ClearMessage
    // then drops the part but not its file.
    EXPECT_EQ(0u, path.rfind(temp.Path() + "Mai", 0)) << path;
    EXPECT_EQ(".TMP", path.substr(path.size() - 4));
    message.ClearMessage();
    EXPECT_EQ(AttachmentContent(size), ReadFileBytes(path)) << "the file stays";
  }
}

// StoreInFile on an in-memory attachment writes one file; a second call returns the same path and
// writes no new file.
TEST_F(Reception, AttachmentStoredInAFileOnDemand) {
  ASSERT_EQ("", Receive(Pop3Lines(MessageWithAttachment(3))));
  auto* attachment = message.Parts.ItemAs<TIdAttachment>(1);
  ASSERT_NE(nullptr, attachment);
  EXPECT_EQ(0, temp.FileCount());
  const std::string path = attachment->StoreInFile();
  EXPECT_EQ(path, attachment->StoreInFile()) << "once";
  EXPECT_TRUE(attachment->InFile());
  EXPECT_EQ(AttachmentContent(3), ReadFileBytes(path));
  EXPECT_EQ(1, temp.FileCount());
}

// TMPDIR names a directory that does not exist, so creating the attachment's temporary file fails.
// The EFCreateError text names the full path and the system error, and no attachment part is
// added.
TEST_F(Reception, TemporaryFileThatCannotBeCreated) {
  ::setenv("TMPDIR", (temp.Path() + "missing").c_str(), 1);
  try {
    Receive(Pop3Lines(MessageWithAttachment(kLargeAttachment)));
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    const std::string text = e.what();
    EXPECT_EQ(0u, text.rfind("Cannot create file \"" + temp.Path() + "missing/Mai", 0)) << text;
    EXPECT_NE(std::string::npos, text.find(".TMP\". No such file or directory")) << text;
  }
  EXPECT_EQ(1, message.Parts.Count()) << "no attachment part";
}

// Each size gets a fresh client and message, with reads limited by that size. Even at 1 byte per
// read, the 4 parts and the image bytes must come out the same as when the reply arrives whole.
TEST_F(Reception, ReceivesInPiecesOfAnySize) {
  const std::string reply = Pop3Lines(ReadTestData("messages/nested.eml"));
  for (int size : {1, 2, 3, 7, 64}) {
    SCOPED_TRACE(size);
    TIdMessageClient fresh;
    TIdMessage received;
    OpenOverMemory(fresh, reply, {size});
    ASSERT_EQ("", fresh.ReadMessageHeader(received, ""));
    fresh.ReadMessageBody(received, ".");
    ASSERT_EQ(4, received.Parts.Count());
    EXPECT_EQ(ReadTestData("messages/nested-image.bin"),
              AttachmentBytes(*received.Parts.ItemAs<TIdAttachment>(3)));
  }
}

}  // namespace

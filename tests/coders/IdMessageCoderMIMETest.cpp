// The MIME part kind, read from memory streams.
#include "coders/IdMessageCoderMIME.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "coders/IdCoderMIME.h"
#include "message/IdMessage.h"
#include "support/MessageFixtures.h"
#include "tests/coders/DecoderTestUtil.h"

namespace {

// A decoder of message reading source (as the connection would deliver it).
std::unique_ptr<TIdMessageDecoderMIME> DecoderOver(TIdMessage& message, const std::string& source) {
  // The decoder reads from SourceStream, which it owns through a unique_ptr. The message is passed
  // in because boundaries and the transfer encoding are read from it and pushed onto it.
  auto decoder = std::make_unique<TIdMessageDecoderMIME>(message);
  decoder->SourceStream = std::make_unique<TStringStream>(source);
  return decoder;
}

// What a part's body gives: the bytes written, whether the message ended,
// whether a next decoder came back.
struct BodyResult {
  std::string bytes;
  // Set through ReadPartBody's reference parameter when a lone '.' line or the end of the stream
  // is reached.
  bool ended = false;
  // Records whether ReadPartBody returned a decoder for a following part.
  bool next = false;
};

BodyResult ReadBody(TIdMessageDecoder& decoder) {
  BodyResult result;
  TStringStream out;
  // ReadPartBody writes the decoded body into out and reports the end of the message by reference;
  // only whether a next decoder came back is kept, and the decoder itself is dropped.
  result.next = decoder.ReadPartBody(out, result.ended) != nullptr;
  result.bytes = out.DataString();
  return result;
}

TEST(IdMessageDecoderMIME, ClassifiesParts) {
  struct Case {
    const char* name;
    const char* contentType;
    const char* disposition;
    TIdMessageDecoderPartKind kind;
    const char* fileName;
  } cases[] = {
      {"plain text", "text/plain; charset=us-ascii", "", pkText, ""},
      {"attachment without a name", "text/plain", "attachment", pkAttachment, ""},
      {"quoted file name with a space", "application/pdf", "attachment; filename=\"report 2026.pdf\"", pkAttachment,
       "report 2026.pdf"},
      {"unquoted file name ends at ;", "application/pdf", "attachment; filename=report.pdf; size=1234",
       pkAttachment, "report.pdf"},
      {"unquoted file name trimmed", "application/pdf", "attachment; filename= report.pdf ;size=1", pkAttachment,
       "report.pdf"},
      {"name in the content type", "application/octet-stream; name=\"data.bin\"", "", pkAttachment, "data.bin"},
      {"name keeps its case", "application/octet-stream; NAME=Data.BIN", "", pkAttachment, "Data.BIN"},
      {"inline with a file name", "text/plain", "inline; filename=\"a.txt\"", pkAttachment, "a.txt"},
      {"inline without a name", "text/html", "inline", pkText, ""},
      {"an image without a name", "image/png", "", pkAttachment, ""},
      {"a signature without a name", "application/pgp-signature", "", pkAttachment, ""},
      {"a nested multipart is text (its preamble)", "multipart/alternative; boundary=x", "", pkText, ""},
      {"no content type", "", "", pkText, ""},
      {"encoded-word file name", "application/octet-stream", "attachment; filename=\"=?ISO-8859-1?Q?caf=E9.txt?=\"",
       pkAttachment, "caf\xe9.txt"},
      {"disposition type trimmed", "text/plain", "attachment ; filename=a.txt", pkAttachment, "a.txt"},
      {"disposition type any case", "text/plain", "ATTACHMENT", pkAttachment, ""},
      {"file name before name", "image/png; name=\"b.png\"", "attachment; filename=\"a.png\"", pkAttachment, "a.png"},
      {"missing closing quote", "text/plain", "attachment; filename=\"open.txt", pkAttachment, "open.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    TIdMessageDecoderMIME decoder(message);
    // Each case uses a fresh message, so the kind and file name come from these two values alone.
    // A file name, an attachment disposition or a type that is not text makes an attachment.
    // Inline without a name, multipart, or no type at all stays text. A filename parameter wins
    // over name. An unquoted name ends at ';' and is trimmed: "filename= report.pdf ;size=1" gives
    // "report.pdf".
    decoder.ClassifyPart(c.contentType, c.disposition);
    EXPECT_EQ(c.kind, decoder.PartKind);
    EXPECT_EQ(c.fileName, decoder.FileName);
  }
}

TEST(IdMessageDecoderMIME, StartsPartAtBoundaryOrEncodedBody) {
  struct Case {
    const char* name;
    const char* boundary;  // pushed on the message's stack when not empty
    const char* transfer;  // the message's Content-Transfer-Encoding
    const char* line;
    bool starts;
    bool withFirstLine;
  } cases[] = {
      {"boundary line", "b1", "", "--b1", true, false},
      {"boundary in another case", "Ab", "", "--aB", true, false},
      {"boundary with transport padding", "b1", "", "--b1 \t", true, false},
      {"closing line", "b1", "", "--b1--", false, false},
      {"plain line", "b1", "7bit", "text", false, false},
      {"empty stack: no boundary line", "", "", "--", false, false},
      {"base64 body", "", "BASE64", "QUJD", true, true},
      {"quoted-printable body", "", "quoted-printable", "a=3Db", true, true},
      {"8bit body", "", "8bit", "text", false, false},
  };
  TIdMessageDecoderInfoMIME kind;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    message.MIMEBoundary.PushBoundary(c.boundary);
    message.ContentTransferEncoding = c.transfer;
    auto decoder = kind.StartsPart(message, c.line);
    // A part starts on a line that matches the top boundary in any case and may end in blanks, but
    // not on the closing "--" form. With no boundary, it starts on the first line of a base64 or
    // quoted-printable body; 8bit text never starts one.
    EXPECT_EQ(c.starts, decoder != nullptr);
    if (decoder) {
      // Only an encoded body keeps its starting line as FirstLine, since that line is already body
      // data; a boundary line is kept nowhere.
      EXPECT_EQ(c.withFirstLine ? c.line : "", static_cast<TIdMessageDecoderMIME&>(*decoder).FirstLine);
    }
  }
}

TEST(IdMessageDecoderMIME, WholeBodyIsOnePartForEncodingsAndAttachments) {
  const struct {
    const char* name;
    const char* type;
    const char* disposition;
    const char* transfer;
    bool whole;
  } cases[] = {
      {"plain text", "text/plain", "", "", false},
      {"7bit, any case", "text/plain", "", "7BIT", false},
      {"8bit", "", "", "8bit", false},
      {"binary", "text/plain", "", "Binary", false},
      {"a hand-written 7bit", "text/plain", "", "7-bit", false},
      {"base64", "text/plain", "", "base64", true},
      {"BASE64", "", "", "BASE64", true},
      {"quoted-printable", "text/plain", "", "Quoted-Printable", true},
      {"an unknown encoding", "text/plain", "", "x-gzip", true},
      {"an attachment disposition", "text/plain", "attachment", "7bit", true},
      {"a file name", "text/plain; name=a.txt", "", "", true},
      {"a type that is not text", "application/octet-stream", "", "", true},
      {"a multipart body never is", "multipart/mixed; boundary=b", "", "base64", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    message.ContentType = c.type;
    message.ContentDisposition = c.disposition;
    message.ContentTransferEncoding = c.transfer;
    // A body counts as one whole part when its encoding is unknown, base64 or quoted-printable, or
    // when it is an attachment, names a file or is not text. 7bit, "7-bit", 8bit, binary and an
    // empty encoding leave text as it is, in any case. A multipart type is never one whole part,
    // even with base64.
    EXPECT_EQ(c.whole, TIdMessageDecoderMIME::WholeBodyIsPart(message));
  }
}

TEST(IdMessageDecoderMIME, ReadsPartHeader) {
  TIdMessage message;
  message.MIMEBoundary.PushBoundary("OUTER");
  // The tab-led line continues the Content-Type header, one line has no colon, and the empty line
  // ends the header before "body".
  auto decoder = DecoderOver(message,
                             "Content-Type: multipart/alternative;\r\n"
                             "\tboundary=\"inner\"\r\n"
                             "X-Raw:no-space\r\n"
                             "Content-Disposition \t:  inline\r\n"
                             "no colon\r\n"
                             "\r\n"
                             "body\r\n");
  decoder->ReadPartHeader();
  // Headers holds name=value strings; the folded continuation joins with a single space, and its
  // leading tab is dropped.
  EXPECT_EQ("Content-Type=multipart/alternative; boundary=\"inner\"", decoder->Headers[0]);
  // Only the colon ends a name: blanks on either side of it belong to neither.
  EXPECT_EQ("X-Raw=no-space", decoder->Headers[1]);
  EXPECT_EQ("no-space", decoder->HeaderValue("X-Raw"));
  // HeaderValue matches names without regard to case.
  EXPECT_EQ("inline", decoder->HeaderValue("content-disposition"));
  // A line without a colon is kept as it stands, at index 3 after the three headers before it.
  EXPECT_EQ("no colon", decoder->Headers[3]);
  EXPECT_EQ(pkText, decoder->PartKind);
  // The nested multipart's boundary is pushed on the message's stack in upper case, the same form
  // "OUTER" shows, so the stack grows from one to two.
  EXPECT_EQ("INNER", decoder->Boundary);
  EXPECT_EQ("INNER", message.MIMEBoundary.CurrentBoundary());
  EXPECT_EQ(2, message.MIMEBoundary.Count());
  // ReadPartHeader has consumed the empty line, so the next line read is the body.
  EXPECT_EQ("body", decoder->ReadPartLine());
}

TEST(IdMessageDecoderMIME, EndOfMessageInsideHeaderLeavesKindUnknown) {
  TIdMessage message;
  // The lone '.' line ends the message before any empty line, so no part kind is set.
  auto decoder = DecoderOver(message, "Content-Type: text/plain\r\n.\r\n");
  decoder->ReadPartHeader();
  EXPECT_EQ(pkUnknown, decoder->PartKind);
}

TEST(IdMessageDecoderMIME, BodyEndsAtBoundaryLines) {
  struct Case {
    const char* name;
    const char* transfer;
    std::string source;
    BodyResult expected;
    int boundariesLeft;
  } cases[] = {
      {"next part", "", "a\r\n--B1\r\nrest\r\n", {"a\r\n", false, true}, 1},
      {"next part, mixed case", "", "a\r\n--b1\r\n", {"a\r\n", false, true}, 1},
      {"closing line pops", "", "a\r\n--B1--\r\n", {"a\r\n", false, false}, 0},
      {"transport padding after a boundary line", "", "a\r\n--B1 \t\r\n", {"a\r\n", false, true}, 1},
      {"transport padding after a closing line", "", "a\r\n--B1-- \r\n", {"a\r\n", false, false}, 0},
      {"a longer boundary is content", "", "--B12\r\n--B1--\r\n", {"--B12\r\n", false, false}, 0},
      {"end of message", "", "a\r\n.\r\n", {"a\r\n", true, false}, 1},
      {"end of the stream", "", "a\r\n", {"a\r\n", true, false}, 1},
      {"dots unstuffed", "", "..two\r\n.one\r\n--B1--\r\n", {".two\r\none\r\n", false, false}, 0},
      {"quoted-printable", "quoted-printable", "a=3Db=\r\nc\r\n..d\r\n--B1--\r\n", {"a=bc\r\n.d\r\n", false, false},
       0},
      {"base64 with blanks and split groups", "base64", "QUJ \r\nDRA\r\n==\r\n--B1--\r\n", {"ABCD", false, false},
       0},
      {"base64 group cut by the boundary", "base64", "QUJDRA\r\n--B1--\r\n", {"ABCD", false, false}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    message.MIMEBoundary.PushBoundary("B1");
    auto decoder = DecoderOver(message, c.source);
    // The transfer encoding comes from the part's own headers here, added in the name=value form
    // that ReadPartHeader stores.
    if (*c.transfer) decoder->Headers.Add(std::string("Content-Transfer-Encoding=") + c.transfer);
    const BodyResult result = ReadBody(*decoder);
    EXPECT_EQ(Hex(c.expected.bytes), Hex(result.bytes));
    EXPECT_EQ(c.expected.ended, result.ended);
    EXPECT_EQ(c.expected.next, result.next);
    // A closing line pops the boundary and leaves 0; an ordinary boundary line leaves 1 and
    // returns a next decoder. "--B12" is longer than the boundary, so it is content. A lone '.' or
    // the end of the stream sets ended, and leading dots are unstuffed, so "..two" gives ".two".
    EXPECT_EQ(c.boundariesLeft, message.MIMEBoundary.Count());
  }
}

// The CR LF before a boundary line belongs to that line, not to an
// attachment read line by line; a line break the content itself encodes is
// content, also as the very last bytes.
TEST(IdMessageDecoderMIME, AttachmentEndsWithItsLastLineNotTheBoundarysLineBreak) {
  // The line is longer than kContentPieceBytes, so the encoded CR LF at its end comes after more
  // than one piece of that size.
  const std::string longLine(kContentPieceBytes + 10, 'x');
  struct Case {
    const char* name;
    const char* transfer;
    std::string source;  // up to the closing line
    std::string bytes;
  } cases[] = {
      {"unencoded", "", "abc\r\n", "abc"},
      {"unencoded, an empty last line", "", "abc\r\n\r\n", "abc\r\n"},
      {"quoted-printable", "quoted-printable", "abc\r\n", "abc"},
      {"quoted-printable, soft break last", "quoted-printable", "abc=\r\n", "abc"},
      {"quoted-printable, encoded CR LF last", "quoted-printable", "abc=0D=0A=\r\n", "abc\r\n"},
      {"quoted-printable, encoded CR last", "quoted-printable", "abc=0D=\r\n", "abc\r"},
      {"quoted-printable, encoded CR LF and a line break", "quoted-printable", "abc=0D=0A\r\n", "abc\r\n"},
      {"quoted-printable, a long line ending in an encoded CR LF", "quoted-printable", longLine + "=0D=0A=\r\n",
       longLine + "\r\n"},
      {"base64 of the same bytes", "base64", "YWJjDQo=\r\n", "abc\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIdMessage message;
    message.MIMEBoundary.PushBoundary("B1");
    auto decoder = DecoderOver(message, c.source + "--B1--\r\n");
    // Set by hand because no header is read; in these cases the CR LF before the boundary line
    // must not be written.
    decoder->PartKind = pkAttachment;
    if (*c.transfer) decoder->Headers.Add(std::string("Content-Transfer-Encoding=") + c.transfer);
    // "abc\r\n\r\n" gives "abc\r\n": only the final CR LF belongs to the boundary line, and the
    // empty line before it is content.
    EXPECT_EQ(Hex(c.bytes), Hex(ReadBody(*decoder).bytes));
  }
}

TEST(IdMessageDecoderMIME, NoDashLineEndsASinglePartBody) {
  TIdMessage message;  // no boundary: the single part runs to the end of the message
  message.ContentTransferEncoding = "base64";
  // The second argument is a body line already consumed, as StartsPart returns for a base64 body;
  // "QUJD" gives "ABC" before any line is read from the stream.
  TIdMessageDecoderMIME decoder(message, "QUJD");
  // With no boundary pushed, "--" and "----" are not boundary lines; the base64 body reading skips
  // their characters, so only "REVG" adds "DEF".
  decoder.SourceStream = std::make_unique<TStringStream>("--\r\n----\r\nREVG\r\n");
  decoder.ReadPartHeader();
  const BodyResult result = ReadBody(decoder);
  EXPECT_EQ("ABCDEF", result.bytes);
  // The stream ends without a '.' line, and that still counts as the end of the message.
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(0, message.MIMEBoundary.Count());
}

TEST(IdBase64BodyDecoder, PaddingEndsTheContent) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string bytes;
  } cases[] = {
      {"a closing line after the padding", {"c2V2ZW4gYg==", "--not-a-boundary--"}, "seven b"},
      {"padding inside a line", {"QUI= trailing text"}, "AB"},
      {"an \"=\" where no padding can stand", {"=QUJD"}, "ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream out;
    TIdBase64BodyDecoder decoder;
    // An '=' in a group's first place does not end the content, so "=QUJD" still gives "ABC".
    // After real padding, nothing more is written, even from later lines.
    for (const std::string& line : c.lines) decoder.DecodeLine(line, out);
    // Finish writes any group still held across lines; without it, a partial tail would be lost.
    decoder.Finish(out);
    EXPECT_EQ(Hex(c.bytes), Hex(out.DataString()));
  }
}

TEST(IdBase64BodyDecoder, LineBreaksAnywhereGiveTheSameBytes) {
  const std::string encoded = "  " + std::string("AAECAwQF") + " Bgc=\t";  // blanks around, padding at the end
  // The reference bytes come from the plain decoder on the same characters without the blanks.
  const std::string bytes = TIdDecoderMIME::DecodeText("AAECAwQFBgc=");
  // The cut falls at every position, inside the blanks and inside a group, so a partial group must
  // carry from the first call into the second.
  for (std::size_t cut = 0; cut <= encoded.size(); ++cut) {
    SCOPED_TRACE(cut);
    TStringStream out;
    TIdBase64BodyDecoder decoder;
    decoder.DecodeLine(std::string_view(encoded).substr(0, cut), out);
    decoder.DecodeLine(std::string_view(encoded).substr(cut), out);
    decoder.Finish(out);
    EXPECT_EQ(Hex(bytes), Hex(out.DataString()));
  }
}

TEST(IdBase64BodyDecoder, CleanAndUncleanLines) {
  std::string data;
  // The char conversion of i * 13 + 1 gives varied bytes; 10000 bytes take 3334 groups, or 13336
  // characters, on a single line.
  for (int i = 0; i < 10000; ++i) data += static_cast<char>(i * 13 + 1);
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::string bytes;
  } cases[] = {
      {"one line longer than the buffer", {Base64Of(data)}, data},
      {"clean lines", {"QUJD", "REVG"}, "ABCDEF"},
      {"clean line, then one with a stray character", {"QUJD", "RE!VG"}, "ABCDEF"},
      {"stray character, then a clean line", {"QU*JD", "REVG"}, "ABCDEF"},
      {"group carried into a clean-looking line", {"QUJDR", "EVG"}, "ABCDEF"},
      {"two characters left", {"QUJDRA"}, "ABCD"},
      {"three characters left", {"QUJDREU"}, "ABCDE"},
      {"one character left", {"QUJDR"}, "ABC"},
      {"padding ends the content", {"QQ==", "QUJD"}, "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream out;
    TIdBase64BodyDecoder decoder;
    // Stray characters are left out, and characters left over from one line join the next, so
    // "QUJDR" followed by "EVG" forms "REVG".
    for (const std::string& line : c.lines) decoder.DecodeLine(line, out);
    // Finish decodes a tail without padding: two characters give one byte and three give two,
    // while one character alone has too few bits and is dropped, so "QUJDR" gives only "ABC".
    decoder.Finish(out);
    EXPECT_EQ(Hex(c.bytes), Hex(out.DataString()));
  }
}

}  // namespace

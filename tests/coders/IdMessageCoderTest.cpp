// The part-decoder registry and the stream line routines.
#include "coders/IdMessageCoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coders/IdMessageCoderMIME.h"
#include "coders/IdMessageCoderUUE.h"
#include "headers/IdException.h"
#include "message/IdMessage.h"

namespace {

// Every line ReadStreamLine gives for text, up to the end of the stream.
std::vector<std::string> AllLines(const std::string& text, int maxLength = -1) {
  // The loop stops once Position reaches Size, so the third argument true, which makes a read at
  // the end throw (see AtTheEnd), never fires here.
  TStringStream stream(text);
  std::vector<std::string> lines;
  while (stream.Position() < stream.Size()) lines.push_back(ReadStreamLine(stream, maxLength, true));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(ReadStreamLine, SplitsAtEveryKindOfLineEnd) {
  // The chunk is one byte shorter than kStreamLineChunk, so in the split case the CR is the last
  // byte of the first chunk and the LF is the first byte of the next.
  const std::string chunk(kStreamLineChunk - 1, 'x');
  struct Case {
    const char* name;
    std::string text;
    int maxLength;
    Lines lines;
  } cases[] = {
      {"CR LF", "ab\r\ncd", -1, {"ab", "cd"}},
      {"lone LF; a lone CR is a byte of the line", "ab\ncd\ref", -1, {"ab", "cd\ref"}},
      {"LF CR: the CR starts the next line", "ab\n\rcd", -1, {"ab", "\rcd"}},
      {"empty lines", "\r\n\r\nx", -1, {"", "", "x"}},
      {"CR LF split across chunks", chunk + "\r\nnext", -1, {chunk, "next"}},
      {"line longer than a chunk", std::string(5000, 'y') + "\nz", -1, {std::string(5000, 'y'), "z"}},
      {"CR as the last byte stays", "ab\r", -1, {"ab\r"}},
      {"maxLength splits", "abcdef\n", 3, {"abc", "def"}},
      {"maxLength exactly the line", "abc\ndef", 3, {"abc", "def"}},
      {"maxLength across chunks", std::string(3000, 'q'), 2500, {std::string(2500, 'q'), std::string(500, 'q')}},
  };
  // For "abcdef\n" with maxLength 3, the second call returns "def" and takes the LF, so there is
  // no empty third line. For "abc\ndef" the LF just past the limit is taken with "abc", so the
  // lines are again "abc" and "def".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.lines, AllLines(c.text, c.maxLength));
  }
}

// This runs every read size from 1 byte up to the whole text, so each CR and LF falls at a chunk
// boundary for at least one step.
TEST(ReadStreamLine, SplitAtEveryOffsetGivesTheSameLines) {
  // A stream that hands out at most `step` bytes per read, so CR and LF meet
  // every chunk boundary.
  class Trickle : public TStringStream {
  public:
    Trickle(std::string text, std::int64_t step) : TStringStream(std::move(text)), step_(step) {}
    // The count is clamped to step_, so one read hands back at most step_ bytes. With step 1,
    // every byte comes in a read of its own.
    std::int64_t Read(void* buffer, std::int64_t count) override {
      return TStringStream::Read(buffer, count < step_ ? count : step_);
    }

  private:
    std::int64_t step_;
  };
  const std::string text = "one\r\ntwo\rthree\n\r\nfour\r\r\n";
  // Trace: "one\r\n" gives "one". The lone CR in "two\rthree\n" stays in the line. "\r\n" gives an
  // empty line. In "four\r\r\n" only the CR right before the LF belongs to the line end, so the
  // line is "four\r".
  const Lines expected = {"one", "two\rthree", "", "four\r"};
  for (std::int64_t step = 1; step <= static_cast<std::int64_t>(text.size()); ++step) {
    SCOPED_TRACE(step);
    Trickle stream(text, step);
    Lines lines;
    while (stream.Position() < stream.Size()) lines.push_back(ReadStreamLine(stream));
    // The same lines for every step show that the split does not depend on where the stream's
    // reads happen to end.
    EXPECT_EQ(expected, lines);
  }
}

TEST(ReadStreamLine, AtTheEnd) {
  TStringStream stream("ab\r\n");
  EXPECT_EQ("ab", ReadStreamLine(stream, -1, true));
  // After "ab\r\n" is used up, a read with false returns "" and does not throw, and the position
  // stays at 4, the stream size.
  EXPECT_EQ("", ReadStreamLine(stream, -1, false));
  EXPECT_EQ(4, stream.Position());
  try {
    ReadStreamLine(stream, -1, true);
    FAIL() << "no error at the end";
  } catch (const EIdEndOfStream& e) {
    // The message names the stream class and the position at which the read failed.
    EXPECT_STREQ("End of stream: TStringStream at 4", e.what());
  }
}

TEST(WriteStreamLine, AppendsCRLF) {
  TStringStream stream;
  // WriteStreamText with "" writes nothing and never adds a line end. An empty WriteStreamLine
  // still writes a bare CR LF.
  WriteStreamText(stream, "");
  WriteStreamLine(stream, "abc");
  WriteStreamLine(stream, "");
  WriteStreamText(stream, "x");
  EXPECT_EQ("abc\r\n\r\nx", stream.DataString());
}

TEST(PartDecoderRegistry, AsksUUEBeforeMIME) {
  // The names come in the order the kinds are asked, so UUE gets the first look at a line.
  const TStrings names = TIdMessageDecoderList::PartDecoderNames();
  ASSERT_GE(names.Count(), 2);
  EXPECT_EQ("UUE", names[0]);
  EXPECT_EQ("MIME", names[1]);

  TIdMessage message;
  message.ContentTransferEncoding = "base64";  // MIME would take every line
  // The begin line goes to UUE even though the base64 encoding would let MIME take it, because UUE
  // is asked first.
  EXPECT_NE(nullptr, dynamic_cast<TIdMessageDecoderUUE*>(
                         TIdMessageDecoderList::FindPartDecoder(message, "begin 644 a.txt").get()));
  EXPECT_NE(nullptr,
            dynamic_cast<TIdMessageDecoderMIME*>(TIdMessageDecoderList::FindPartDecoder(message, "QUJD").get()));
  message.ContentTransferEncoding = "7bit";
  // Under 7bit neither kind claims a plain text line, so no decoder is returned.
  EXPECT_EQ(nullptr, TIdMessageDecoderList::FindPartDecoder(message, "just text"));
}

TEST(PartDecoderRegistry, RegisteredKindsAreAskedInOrder) {
  class Marker : public TIdMessageDecoderInfo {
  public:
    // Marker claims only its exact line and marks the decoder's FileName, so the test can tell its
    // decoder from a plain UUE one.
    std::unique_ptr<TIdMessageDecoder> StartsPart(TIdMessage& message, std::string_view line) const override {
      if (line != "@@marker@@") return nullptr;
      auto decoder = std::make_unique<TIdMessageDecoderUUE>(message);
      decoder->FileName = "marked";
      return decoder;
    }
  };
  TIdMessageDecoderList::RegisterPartDecoder("MARKER", std::make_unique<Marker>());
  TIdMessage message;
  auto decoder = TIdMessageDecoderList::FindPartDecoder(message, "@@marker@@");
  ASSERT_NE(nullptr, decoder);
  EXPECT_EQ("marked", decoder->FileName);
  // The registered kind is listed after UUE and MIME, at index 2.
  EXPECT_EQ("MARKER", TIdMessageDecoderList::PartDecoderNames()[2]);
}

}  // namespace

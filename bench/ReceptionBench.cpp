// Whole-message reception: RETR of a 71.8 MB multipart message whose 50 MiB
// attachment is Base64, read through the in-memory socket handler into a
// message, the attachment decoded into a temporary file; and of a 21 MB
// message whose one part is a quoted-printable text of 20 MiB (mostly plain
// words, soft line breaks, a few escapes), decoded into the file a large text
// lives in. Next to them, the transfer alone (the same reply read line by line
// and dropped) sets the bar decoding is measured against.
//
// The message is generated as it is read (a fixed block of Base64 lines,
// repeated), so the process holds no copy of it: peak_rss_MB is what the
// program and reception use. Bytes processed are message bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "coders/IdCoderMIME.h"
#include "message/IdMessage.h"
#include "platform/IdIOHandlerStream.h"
#include "pop3/IdPOP3.h"
#include "ScratchFolder.h"

namespace {

constexpr int kBlockLines = 1024;   // distinct Base64 lines, 57 bytes each
constexpr int kBlockRepeats = 899;  // 899 * 1024 * 57 bytes = 50.04 MiB

std::string Base64Line(const unsigned char* bytes) {
  std::string line;
  for (int i = 0; i < 57; i += 3) {
    const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int k = 0; k < 4; ++k) line += Base64Alphabet[(v >> (18 - 6 * k)) & 63];
  }
  return line + "\r\n";
}

// A quoted-printable text line by line: words, a soft break where a line
// would pass 76 characters, now and then UTF-8 letters, "=" and a trailing
// blank (escaped), an empty line or one of a single ".".
std::string QuotedPrintableBlock() {
  static const char* const kWords[] = {"report", "meeting", "budget", "quarterly", "review", "notes",
                                       "invoice", "travel", "server", "update", "release", "draft"};
  static const char* const kSpecials[] = {"na=C3=AFve caf=C3=A9 =3D d=C3=A9j=C3=A0 vu", "trailing blank=20", "",
                                          "=2E", "From the start", "tab\there"};
  std::mt19937 random(11);
  std::string block;
  for (int line = 0; line < kBlockLines; ++line) {
    if (random() % 10 == 0) {
      block += kSpecials[random() % std::size(kSpecials)];
      block += "\r\n";
      continue;
    }
    std::string text;
    for (unsigned words = random() % 16; words > 0; --words) {
      const std::string word = kWords[random() % std::size(kWords)];
      if (text.size() + word.size() + 1 > 75) {
        block += text + "=\r\n";
        text.clear();
      }
      text += word + (words > 1 ? " " : "");
    }
    block += text + "\r\n";
  }
  return block;
}

// The POP3 reply "+OK", a message and "." as one read-only stream: head,
// repeats copies of one block of lines, tail.
class GeneratedReply : public TStream {
public:
  GeneratedReply(std::string head, std::string block, int repeats, std::string tail)
      : head_(std::move(head)), block_(std::move(block)), tail_(std::move(tail)), repeats_(repeats) {
    size_ = static_cast<std::int64_t>(head_.size() + block_.size() * repeats_ + tail_.size());
  }

  // The multipart message with a 50 MiB Base64 attachment.
  static std::unique_ptr<GeneratedReply> LargeAttachment() {
    std::string head =
        "+OK message follows\r\n"
        "From: Bench <bench@example.org>\r\nTo: you@example.org\r\nSubject: Large attachment\r\n"
        "Date: Wed, 16 Dec 2026 08:00:00 +0000\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"----=_Part_0_1234567890.1765872000000\"\r\n\r\n"
        "This is a multi-part message in MIME format.\r\n"
        "------=_Part_0_1234567890.1765872000000\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
        "The report is attached.\r\n\r\n"
        "------=_Part_0_1234567890.1765872000000\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"big.bin\"\r\n\r\n";
    std::mt19937 random(7);
    unsigned char bytes[57];
    std::string block;
    for (int line = 0; line < kBlockLines; ++line) {
      for (auto& b : bytes) b = static_cast<unsigned char>(random());
      block += Base64Line(bytes);
    }
    return std::make_unique<GeneratedReply>(std::move(head), std::move(block), kBlockRepeats,
                                            "------=_Part_0_1234567890.1765872000000--\r\n.\r\n");
  }

  // A message whose one part is a quoted-printable text of about 20 MiB.
  static std::unique_ptr<GeneratedReply> LargeQuotedPrintableText() {
    std::string block = QuotedPrintableBlock();
    const int repeats = static_cast<int>((20 << 20) / block.size());
    return std::make_unique<GeneratedReply>(
        "+OK message follows\r\n"
        "From: Bench <bench@example.org>\r\nTo: you@example.org\r\nSubject: Large text\r\n"
        "Date: Wed, 16 Dec 2026 08:00:00 +0000\r\nMIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n",
        std::move(block), repeats, ".\r\n");
  }

  std::int64_t Read(void* buffer, std::int64_t count) override {
    auto* out = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count && position_ < size_) {
      const std::string_view piece = PieceAt(position_);
      const auto n = std::min<std::int64_t>(count - done, static_cast<std::int64_t>(piece.size()));
      std::memcpy(out + done, piece.data(), static_cast<std::size_t>(n));
      done += n;
      position_ += n;
    }
    return done;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : size_;
    position_ = std::clamp<std::int64_t>(base + offset, 0, size_);
    return position_;
  }
  const char* ClassName() const override { return "GeneratedReply"; }

private:
  // The rest of the segment that holds the byte at pos.
  std::string_view PieceAt(std::int64_t pos) const {
    const auto head = static_cast<std::int64_t>(head_.size());
    const auto body = static_cast<std::int64_t>(block_.size()) * repeats_;
    if (pos < head) return std::string_view(head_).substr(static_cast<std::size_t>(pos));
    if (pos < head + body) return std::string_view(block_).substr(static_cast<std::size_t>((pos - head) % block_.size()));
    return std::string_view(tail_).substr(static_cast<std::size_t>(pos - head - body));
  }

  std::string head_, block_, tail_;
  int repeats_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

// A POP3 client over a fresh generated reply, connected.
std::unique_ptr<TIdPOP3> ClientOverReply(std::unique_ptr<GeneratedReply> reply, std::int64_t& replySize) {
  replySize = reply->Size();
  auto pop3 = std::make_unique<TIdPOP3>();
  pop3->SetIOHandler(std::make_unique<TIdIOHandlerStream>(std::move(reply)));
  pop3->TIdTCPClient::OpenConnection();  // the connection alone: no greeting, no login
  return pop3;
}

double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// RETR of the reply made by makeReply as message 1, again and again; the
// counter named sizeName holds the MiB that sizeOf(message) gives: how much
// decoded content reception made.
template <typename MakeReply, typename SizeOf>
void FetchLargeMessage(benchmark::State& state, MakeReply makeReply, const char* sizeName, SizeOf sizeOf) {
  ScratchFolder scratch;
  std::int64_t replySize = 0;
  std::int64_t contentSize = 0;
  for (auto _ : state) {
    auto pop3 = ClientOverReply(makeReply(), replySize);
    TIdMessage message;
    pop3->FetchMessage(1, message);
    state.PauseTiming();
    contentSize = sizeOf(message);
    scratch.Empty();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * replySize);
  state.counters[sizeName] = static_cast<double>(contentSize) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakResidentMB();
}

void BM_FetchMessageLargeBase64Attachment(benchmark::State& state) {
  FetchLargeMessage(state, GeneratedReply::LargeAttachment, "attachment_MiB", [](const TIdMessage& message) {
    return message.Parts.ItemAs<TIdAttachment>(1)->ContentSize();
  });
}
BENCHMARK(BM_FetchMessageLargeBase64Attachment)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FetchMessageLargeQuotedPrintableText(benchmark::State& state) {
  FetchLargeMessage(state, GeneratedReply::LargeQuotedPrintableText, "text_MiB", [](const TIdMessage& message) {
    return static_cast<std::int64_t>(std::filesystem::file_size(message.Parts.ItemAs<TIdText>(0)->SavedFilePath));
  });
}
BENCHMARK(BM_FetchMessageLargeQuotedPrintableText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The bar: the Base64 reply read line by line through the connection and dropped.
void BM_TransferOnly(benchmark::State& state) {
  std::int64_t replySize = 0;
  for (auto _ : state) {
    auto pop3 = ClientOverReply(GeneratedReply::LargeAttachment(), replySize);
    pop3->ReadLine();  // "+OK"
    pop3->CaptureLines(nullptr, ".");
  }
  state.SetBytesProcessed(state.iterations() * replySize);
  state.counters["peak_rss_MB"] = PeakResidentMB();
}
BENCHMARK(BM_TransferOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

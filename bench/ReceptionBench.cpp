// Whole-message reception: RETR of a 71.8 MB multipart message whose 50 MiB
// attachment is Base64, read through the in-memory socket handler into a
// message, the attachment decoded into a temporary file. Next to it, the
// transfer alone (the same reply read line by line and dropped) sets the bar
// decoding is measured against.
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

// The POP3 reply "+OK", a multipart message and "." as one read-only stream:
// head, kBlockRepeats copies of one block of Base64 lines, tail.
class GeneratedReply : public TStream {
public:
  GeneratedReply() {
    head_ =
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
    for (int line = 0; line < kBlockLines; ++line) {
      for (auto& b : bytes) b = static_cast<unsigned char>(random());
      block_ += Base64Line(bytes);
    }
    tail_ = "------=_Part_0_1234567890.1765872000000--\r\n.\r\n";
    size_ = static_cast<std::int64_t>(head_.size() + block_.size() * kBlockRepeats + tail_.size());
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
    const auto body = static_cast<std::int64_t>(block_.size()) * kBlockRepeats;
    if (pos < head) return std::string_view(head_).substr(static_cast<std::size_t>(pos));
    if (pos < head + body) return std::string_view(block_).substr(static_cast<std::size_t>((pos - head) % block_.size()));
    return std::string_view(tail_).substr(static_cast<std::size_t>(pos - head - body));
  }

  std::string head_, block_, tail_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

// A POP3 client over a fresh generated reply, connected.
std::unique_ptr<TIdPOP3> ClientOverReply(std::int64_t& replySize) {
  auto reply = std::make_unique<GeneratedReply>();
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

void BM_FetchMessageLargeBase64Attachment(benchmark::State& state) {
  ScratchFolder scratch;
  std::int64_t replySize = 0;
  std::int64_t attachmentSize = 0;
  for (auto _ : state) {
    auto pop3 = ClientOverReply(replySize);
    TIdMessage message;
    pop3->FetchMessage(1, message);
    state.PauseTiming();
    attachmentSize = message.Parts.ItemAs<TIdAttachment>(1)->ContentSize();
    scratch.Empty();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * replySize);
  state.counters["attachment_MiB"] = static_cast<double>(attachmentSize) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakResidentMB();
}
BENCHMARK(BM_FetchMessageLargeBase64Attachment)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The bar: the same reply read line by line through the connection and dropped.
void BM_TransferOnly(benchmark::State& state) {
  std::int64_t replySize = 0;
  for (auto _ : state) {
    auto pop3 = ClientOverReply(replySize);
    pop3->ReadLine();  // "+OK"
    pop3->CaptureLines(nullptr, ".");
  }
  state.SetBytesProcessed(state.iterations() * replySize);
  state.counters["peak_rss_MB"] = PeakResidentMB();
}
BENCHMARK(BM_TransferOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

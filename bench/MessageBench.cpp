// Reading whole messages from memory, through the connection and the part
// decoders as a fetch does: the header rules of a typical header (what a
// mailbox listing pays per message), a small multipart message with a
// quoted-printable text and a Base64 attachment, and parts nested ever deeper
// (the per-level figure must stay flat: no cost that grows with the depth).
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "message/IdMessage.h"
#include "platform/IdIOHandlerStream.h"
#include "pop3/IdPOP3.h"
#include "ScratchFolder.h"

namespace {

const std::string kHeader =
    "Received: from mx.example.org (mx.example.org [192.0.2.1])\r\n"
    "\tby pop.example.net with ESMTP id 4B3F2A1C9; Wed, 16 Dec 2026 08:00:00 +0000\r\n"
    "Message-ID: <20261216080000.12345@example.org>\r\n"
    "From: \"Smith, John\" <john.smith@example.org>\r\n"
    "To: Alice <alice@example.net>, bob@example.net\r\n"
    "Cc: =?ISO-8859-1?Q?Andr=E9_M=FCller?= <andre@example.net>\r\n"
    "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?= and the report\r\n"
    "Date: Wed, 16 Dec 2026 08:00:00 +0100\r\n"
    "MIME-Version: 1.0\r\n"
    "X-Mailer: bench\r\n";

std::string SmallMultipart() {
  std::string body =
      "Content-Type: multipart/mixed; boundary=\"=_b\"\r\n\r\npreamble\r\n"
      "--=_b\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
  for (int i = 0; i < 20; ++i) body += "Gr=FC=DFe, this is line " + std::to_string(i) + " of the text, soft broken =\r\nhere.\r\n";
  body += "--=_b\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n"
          "Content-Disposition: attachment; filename=\"a.bin\"\r\n\r\n";
  for (int i = 0; i < 40; ++i) body += std::string(76, 'Q') + "\r\n";
  return body + "--=_b--\r\n";
}

std::string Nested(int depth) {
  std::string body = "Content-Type: multipart/mixed; boundary=\"b0\"\r\n\r\n";
  for (int level = 0; level + 1 < depth; ++level)
    body += "--b" + std::to_string(level) + "\r\nContent-Type: multipart/mixed; boundary=\"b" +
            std::to_string(level + 1) + "\"\r\n\r\n";
  body += "--b" + std::to_string(depth - 1) + "\r\nContent-Type: text/plain\r\n\r\ninnermost\r\n";
  for (int level = depth - 1; level >= 0; --level) body += "--b" + std::to_string(level) + "--\r\n";
  return body;
}

// A RETR reply read into a message, as FetchMessage reads it after "+OK".
void Fetch(const std::string& reply, TIdMessage& message) {
  TIdPOP3 pop3;
  pop3.SetIOHandler(std::make_unique<TIdIOHandlerStream>(reply));
  pop3.TIdTCPClient::OpenConnection();  // the connection alone: no greeting, no login
  pop3.FetchMessage(1, message);
}

void BM_ApplyHeaders(benchmark::State& state) {
  TIdMessage message;
  for (auto _ : state) {
    message.ClearMessage();
    message.RawHeaders.SetText(kHeader);
    message.ApplyHeaders();
    benchmark::DoNotOptimize(message.Subject.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kHeader.size()));
}
BENCHMARK(BM_ApplyHeaders);

void BM_FetchSmallMultipart(benchmark::State& state) {
  ScratchFolder scratch;
  const std::string reply = "+OK\r\n" + kHeader + SmallMultipart() + ".\r\n";
  int iteration = 0;
  for (auto _ : state) {
    TIdMessage message;
    Fetch(reply, message);
    benchmark::DoNotOptimize(message.Parts.Count());
    if (++iteration % 256 == 0) {
      state.PauseTiming();
      scratch.Empty();
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_FetchSmallMultipart);

void BM_FetchNested(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const std::string reply = "+OK\r\nSubject: deep\r\n" + Nested(depth) + ".\r\n";
  for (auto _ : state) {
    TIdMessage message;
    Fetch(reply, message);
    benchmark::DoNotOptimize(message.Parts.Count());
  }
  state.counters["levels"] = benchmark::Counter(static_cast<double>(state.iterations() * depth),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetchNested)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

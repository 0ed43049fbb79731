// Reading through the connection: many short lines (a large message read line
// by line) and one very long line arriving in receive-sized pieces (the
// terminator search must not rescan what it has searched).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/IdIOHandlerStream.h"
#include "pop3/IdTCPClient.h"

namespace {

std::string Base64Lines(std::size_t bytes) {
  std::string line(76, 'Q');
  line += "\r\n";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return text;
}

void Open(TIdTCPClient& client, const std::string& input) {
  client.SetIOHandler(std::make_unique<TIdIOHandlerStream>(input));
  client.OpenConnection();
}

void BM_ReadLineShortLines(benchmark::State& state) {
  const std::string input = Base64Lines(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    TIdTCPClient client;
    Open(client, input);
    std::size_t total = 0;
    while (client.InputBuffer().ByteCount() > 0 || total < input.size()) {
      total += client.ReadLine().size() + 2;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadLineShortLines)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_ReadLineOneLongLine(benchmark::State& state) {
  const std::string input = std::string(static_cast<std::size_t>(state.range(0)), 'x') + "\r\n";
  for (auto _ : state) {
    TIdTCPClient client;
    client.MaxLineLength = 0;
    Open(client, input);
    benchmark::DoNotOptimize(client.ReadLine().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadLineOneLongLine)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

// Header values of growing size: an address list, a subject of encoded words
// and a folded header read back. Each should grow linearly with its input (a
// long header must not stall the listing of a mailbox); compare the per-byte
// figures across sizes.
#include <benchmark/benchmark.h>

#include <string>

#include "headers/IdCoderHeader.h"
#include "headers/IdEMailAddress.h"
#include "headers/IdInternetDate.h"
#include "message/IdHeaderList.h"

namespace {
std::string Repeat(const std::string& piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

void BM_ParseAddresses(benchmark::State& state) {
  const std::string text = Repeat("\"Smith, John\" <john.smith@example.com> (work), ", state.range(0));
  TIdEMailAddressList list;
  for (auto _ : state) {
    list.ParseAddresses(text);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAddresses)->Range(16, 4096);

void BM_NameOfManyWords(benchmark::State& state) {
  const std::string text = Repeat("word ", state.range(0)) + "<a@b>";
  TIdEMailAddressItem item;
  for (auto _ : state) {
    item.SetText(text);
    benchmark::DoNotOptimize(item.Name.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NameOfManyWords)->Range(16, 16384);

void BM_DecodeEncodedWords(benchmark::State& state) {
  const std::string text = Repeat("=?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?= ", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeEncodedWords(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeEncodedWords)->Range(16, 4096);

void BM_SetAndReadFoldedHeader(benchmark::State& state) {
  const std::string value = Repeat("recipient@example.com, ", state.range(0));
  for (auto _ : state) {
    TIdHeaderList list;
    list.SetHeader("To", value);
    benchmark::DoNotOptimize(list.HeaderValue("to"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * value.size()));
}
BENCHMARK(BM_SetAndReadFoldedHeader)->Range(16, 4096);

void BM_ParseInternetDate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseInternetDate("Sun, 06 Nov 1994 08:49:37 +0800"));
}
BENCHMARK(BM_ParseInternetDate);
}  // namespace

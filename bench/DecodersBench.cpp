// Throughput of the content decoders on a few MB of encoded text, line by line
// as the part decoders call them and as whole texts, next to plain C loops
// that set the bar. Bytes processed are encoded input bytes. Each benchmark
// reuses one memory stream (cleared, capacity kept), so the figures measure
// the decoders rather than the growth of a fresh buffer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "coders/IdCoderMIME.h"
#include "coders/IdCoderQuotedPrintable.h"
#include "coders/IdCoderUUE.h"

namespace {

constexpr std::size_t kPayloadBytes = 4 * 1024 * 1024;

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// Six-bit groups of three bytes; pad is the fill of a short last group.
std::string Encode3to4(std::string_view bytes, std::string_view alphabet, char pad) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t v = 0;
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : pad;
  }
  return out;
}

std::vector<std::string> Base64Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < text.size(); i += 76) lines.push_back(text.substr(i, 76));
  return lines;
}

std::vector<std::string> UUELines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < bytes.size(); i += 45) {
    const std::string_view chunk = std::string_view(bytes).substr(i, 45);
    lines.push_back(UUEAlphabet[chunk.size()] + Encode3to4(chunk, UUEAlphabet, '`'));
  }
  return lines;
}

// Mostly text with some 8-bit bytes, in lines of at most 76 characters.
std::vector<std::string> QuotedPrintableLines(const std::string& bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::vector<std::string> lines(1);
  for (unsigned char b : bytes) {
    const char c = static_cast<char>(b % 4 == 0 ? b : 'a' + b % 26);
    std::string piece = (c >= 33 && c <= 126 && c != '=') ? std::string(1, c)
                                                           : std::string{'=', hex[b >> 4], hex[b & 15]};
    if (lines.back().size() + piece.size() > 75) lines.back() += '=', lines.emplace_back();
    lines.back() += piece;
  }
  return lines;
}

std::size_t TotalSize(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size();
  return size;
}

void BM_Base64Text(benchmark::State& state) {
  const std::string text = Encode3to4(RandomBytes(kPayloadBytes, 1), Base64Alphabet, '=');
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    TIdDecoderMIME decoder;
    decoder.DecodeToStream(text, stream);
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Text)->Unit(benchmark::kMillisecond);

void BM_Base64Lines(benchmark::State& state) {
  const auto lines = Base64Lines(Encode3to4(RandomBytes(kPayloadBytes, 1), Base64Alphabet, '='));
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    for (const auto& line : lines) TIdDecoderMIME::DecodeLine(line, stream);
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalSize(lines)));
}
BENCHMARK(BM_Base64Lines)->Unit(benchmark::kMillisecond);

// The bar: a plain table-driven C loop into a preallocated buffer, no padding
// rule, its result handed to a stream in one write as the decoders must.
void BM_Base64PlainLoop(benchmark::State& state) {
  const std::string text = Encode3to4(RandomBytes(kPayloadBytes, 1), Base64Alphabet, '=');
  std::string out(text.size() / 4 * 3, '\0');
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* o = out.data();
    for (std::size_t i = 0; i < text.size(); i += 4, o += 3) {
      const std::uint32_t v = Base64DecodeTable[in[i]] << 18 | Base64DecodeTable[in[i + 1]] << 12 |
                              Base64DecodeTable[in[i + 2]] << 6 | Base64DecodeTable[in[i + 3]];
      o[0] = static_cast<char>(v >> 16), o[1] = static_cast<char>(v >> 8), o[2] = static_cast<char>(v);
    }
    stream.Write(out.data(), static_cast<std::int64_t>(out.size()));
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64PlainLoop)->Unit(benchmark::kMillisecond);

void BM_UUELines(benchmark::State& state) {
  const auto lines = UUELines(RandomBytes(kPayloadBytes, 2));
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    for (const auto& line : lines) TIdDecoderUUE::DecodeLine(line, stream);
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalSize(lines)));
}
BENCHMARK(BM_UUELines)->Unit(benchmark::kMillisecond);

void BM_QuotedPrintableLines(benchmark::State& state) {
  const auto lines = QuotedPrintableLines(RandomBytes(kPayloadBytes / 2, 3));
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    for (const auto& line : lines) TIdDecoderQuotedPrintable::DecodeLine(line, stream);
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalSize(lines)));
}
BENCHMARK(BM_QuotedPrintableLines)->Unit(benchmark::kMillisecond);

void BM_QuotedPrintableText(benchmark::State& state) {
  std::string text;
  for (const auto& line : QuotedPrintableLines(RandomBytes(kPayloadBytes / 2, 3))) text += line + "\r\n";
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    TIdDecoderQuotedPrintable decoder;
    decoder.DecodeToStream(text, stream);
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_QuotedPrintableText)->Unit(benchmark::kMillisecond);

// The bar for quoted-printable: a plain C loop over "=XX" escapes and soft
// breaks, its result handed to a stream in one write.
void BM_QuotedPrintablePlainLoop(benchmark::State& state) {
  std::string text;
  for (const auto& line : QuotedPrintableLines(RandomBytes(kPayloadBytes / 2, 3))) text += line + "\r\n";
  std::string out(text.size(), '\0');
  static const auto hexValue = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 16; ++i) t["0123456789ABCDEF"[i]] = static_cast<signed char>(i);
    return t;
  }();
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    const char* s = text.data();
    const std::size_t n = text.size();
    char* o = out.data();
    for (std::size_t i = 0; i < n;) {
      if (s[i] != '=') { *o++ = s[i++]; continue; }
      if (i + 2 < n && hexValue[static_cast<unsigned char>(s[i + 1])] >= 0) {
        *o++ = static_cast<char>(hexValue[static_cast<unsigned char>(s[i + 1])] << 4 |
                                 hexValue[static_cast<unsigned char>(s[i + 2])]);
        i += 3;
      } else {
        i += 3;  // soft line break "=\r\n"
      }
    }
    stream.Write(out.data(), o - out.data());
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_QuotedPrintablePlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

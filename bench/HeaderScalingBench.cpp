// Every header path at input sizes doubling from 64 KiB to 4 MiB: folding
// and unfolding, the header and part header of a received message, encoded
// words (including many unterminated ones), Big5 subjects, address lists in
// both text-search modes, and the command line's own header decoding. The
// time per byte (the inverse of bytes_per_second) must stay flat across the
// sizes; a path that grows with the square of its input shows at once.
//
//   build/bench/HeaderScalingBench --benchmark_filter=Unfold
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/common/HeaderText.h"
#include "app/common/HtmlText.h"
#include "app/common/SavedFileName.h"
#include "app/common/TextPartReader.h"
#include "app/common/Big5Subject.h"
#include "headers/IdCoderHeader.h"
#include "headers/IdEMailAddress.h"
#include "headers/IdGlobal.h"
#include "message/IdHeaderList.h"
#include "message/IdMessage.h"
#include "message/IdMessageClient.h"
#include "platform/IdIOHandlerStream.h"
#include "ScratchFolder.h"

namespace {

// piece repeated until the text holds at least size bytes.
std::string Filled(const std::string& piece, std::int64_t size) {
  std::string text;
  text.reserve(static_cast<std::size_t>(size) + piece.size());
  while (static_cast<std::int64_t>(text.size()) < size) text += piece;
  return text;
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->RangeMultiplier(2)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond);
}

void CountBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// Reads message (CR LF lines, no end line) as a RETR answer through the
// same reader as the front ends.
void Receive(const std::string& message, TIdMessage& into) {
  TIdMessageClient reader;
  std::string served;
  served.reserve(message.size() + 8);
  served.append(message).append(".\r\n");
  reader.SetIOHandler(std::make_unique<TIdIOHandlerStream>(std::move(served)));
  reader.OpenConnection();
  into.ClearMessage();
  if (reader.ReadMessageHeader(into, "").empty()) reader.ReadMessageBody(into, ".");
}

void BM_UnfoldHeader(benchmark::State& state) {
  const std::string folded = Filled("To: a@example.com,\r\n", 1) + Filled(" b@example.com,\r\n", state.range(0));
  TIdHeaderList list;
  list.SetText(folded);
  for (auto _ : state) benchmark::DoNotOptimize(list.HeaderValue("To"));
  CountBytes(state, folded.size());
}
BENCHMARK(BM_UnfoldHeader)->Apply(Sizes);

void BM_FoldHeader(benchmark::State& state) {
  const std::string value = Filled("recipient@example.com, ", state.range(0));
  for (auto _ : state) {
    TIdHeaderList list;
    list.SetHeader("To", value);
    benchmark::DoNotOptimize(list.Count());
  }
  CountBytes(state, value.size());
}
BENCHMARK(BM_FoldHeader)->Apply(Sizes);

void BM_ReceiveFoldedHeader(benchmark::State& state) {
  const std::string message =
      "Subject: s\r\nTo: a@example.com,\r\n" + Filled(" b@example.com,\r\n", state.range(0)) + "\r\nbody\r\n";
  TIdMessage received;
  for (auto _ : state) Receive(message, received);
  CountBytes(state, message.size());
}
BENCHMARK(BM_ReceiveFoldedHeader)->Apply(Sizes);

void BM_ReceiveFoldedPartHeader(benchmark::State& state) {
  static ScratchFolder scratch;
  const std::string message = "Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                              "Content-Type: text/plain;\r\n" +
                              Filled(" x=yyyyyyyyyyyyyyyyyyyy;\r\n", state.range(0)) + "\r\ntext\r\n--b--\r\n";
  TIdMessage received;
  for (auto _ : state) Receive(message, received);
  CountBytes(state, message.size());
}
BENCHMARK(BM_ReceiveFoldedPartHeader)->Apply(Sizes);

void BM_EncodedWords(benchmark::State& state) {
  const std::string text = Filled("=?ISO-8859-1?Q?Gr=FC=DFe?= ", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeEncodedWords(text));
  CountBytes(state, text.size());
}
BENCHMARK(BM_EncodedWords)->Apply(Sizes);

void BM_UnterminatedEncodedWords(benchmark::State& state) {
  const std::string text = Filled("=?WINDOWS ", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeEncodedWords(text));
  CountBytes(state, text.size());
}
BENCHMARK(BM_UnterminatedEncodedWords)->Apply(Sizes);

void BM_Big5Subject(benchmark::State& state) {
  const std::string text = Filled("=?big5?b?pKSk5Q==?= ", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeBig5Base64Words(text, [] {}));
  CountBytes(state, text.size());
}
BENCHMARK(BM_Big5Subject)->Apply(Sizes);

void ParseAddresses(benchmark::State& state) {
  const std::string text = Filled("\"Smith, John\" <john.smith@example.com> (work), ", state.range(0));
  TIdEMailAddressList list;
  for (auto _ : state) {
    list.ParseAddresses(text);
    benchmark::DoNotOptimize(list.Count());
  }
  CountBytes(state, text.size());
}

void BM_AddressesSingleByte(benchmark::State& state) {
  SetSingleByteTextSearch();
  ParseAddresses(state);
}
BENCHMARK(BM_AddressesSingleByte)->Apply(Sizes);

void BM_AddressesMultiByte(benchmark::State& state) {
  SetMultiByteTextSearch(0x81, 0xFE);
  ParseAddresses(state);
  SetSingleByteTextSearch();
}
BENCHMARK(BM_AddressesMultiByte)->Apply(Sizes);

// Blanks and then group ends: each ";" asks whether the item so far is blank.
void BM_AddressesBlankGroups(benchmark::State& state) {
  const std::string text = Filled(" ", state.range(0) / 2) + Filled(";", state.range(0) / 2);
  TIdEMailAddressList list;
  for (auto _ : state) {
    list.ParseAddresses(text);
    benchmark::DoNotOptimize(list.Count());
  }
  CountBytes(state, text.size());
}
BENCHMARK(BM_AddressesBlankGroups)->Apply(Sizes);

void BM_HeaderToUtf8(benchmark::State& state) {
  const std::string text = Filled("=?big5?b?pKSk5Q==?= =?utf-8?q?caf=C3=A9?= plain ", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeHeaderToUtf8(text));
  CountBytes(state, text.size());
}
BENCHMARK(BM_HeaderToUtf8)->Apply(Sizes);

// Words that never decode all share the one "?=" at the end: an empty
// charset, or Base64 with one character too many (each word's text holds
// 4k + 1 of them).
void HeaderToUtf8SharedClose(benchmark::State& state, const std::string& word) {
  const std::string text = Filled(word, state.range(0)) + "?=";
  for (auto _ : state) benchmark::DoNotOptimize(DecodeHeaderToUtf8(text));
  CountBytes(state, text.size());
}
void BM_HeaderToUtf8SharedClose(benchmark::State& state) { HeaderToUtf8SharedClose(state, "=??Q?a"); }
BENCHMARK(BM_HeaderToUtf8SharedClose)->Apply(Sizes);
// Words in forty charsets by turns: each charset's converter is opened once,
// not once per word.
void BM_HeaderToUtf8ManyCharsets(benchmark::State& state) {
  static constexpr const char* kCharsets[] = {
      "iso-8859-1", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5", "iso-8859-6", "iso-8859-7",
      "iso-8859-8", "iso-8859-9", "iso-8859-10", "iso-8859-13", "iso-8859-14", "iso-8859-15", "iso-8859-16",
      "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
      "windows-1256", "windows-1257", "windows-1258", "koi8-r", "koi8-u", "big5", "gbk", "shift_jis",
      "euc-jp", "euc-kr", "cp850", "cp437", "cp866", "tis-620", "utf-16", "utf-7", "macintosh", "cp949",
      "gb18030", "iso-2022-jp"};
  std::string text;
  for (std::size_t i = 0; static_cast<std::int64_t>(text.size()) < state.range(0); ++i)
    text += std::string("=?") + kCharsets[i % std::size(kCharsets)] + "?q?a?= x ";
  for (auto _ : state) benchmark::DoNotOptimize(DecodeHeaderToUtf8(text));
  CountBytes(state, text.size());
}
BENCHMARK(BM_HeaderToUtf8ManyCharsets)->Apply(Sizes);

void BM_HeaderToUtf8SharedCloseBase64(benchmark::State& state) { HeaderToUtf8SharedClose(state, "=?ab?B?a"); }
BENCHMARK(BM_HeaderToUtf8SharedCloseBase64)->Apply(Sizes);

// The text of HTML made of "&" alone, and of references that never close:
// each "&" looks only a bounded way ahead for its ";".
void BM_HtmlAmpersands(benchmark::State& state) {
  const std::string html = Filled("&", state.range(0)) + ";";
  for (auto _ : state) benchmark::DoNotOptimize(HtmlToTextLines(html));
  CountBytes(state, html.size());
}
BENCHMARK(BM_HtmlAmpersands)->Apply(Sizes);

void BM_HtmlOpenMarkup(benchmark::State& state) {
  const std::string html = Filled("<p a='>'>&amp<!--x-- <style>a</styl", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(HtmlToTextLines(html));
  CountBytes(state, html.size());
}
BENCHMARK(BM_HtmlOpenMarkup)->Apply(Sizes);

// A suggested file name of dots: every ".." goes, in one pass.
void BM_SavedNameOfDots(benchmark::State& state) {
  const std::string name = Filled(".", state.range(0)) + "x";
  for (auto _ : state) benchmark::DoNotOptimize(SafeFileName(name));
  CountBytes(state, name.size());
}
BENCHMARK(BM_SavedNameOfDots)->Apply(Sizes);

// One line of Big5 characters read as display text: converted and cut into
// pieces as it streams, never held whole.
void BM_TextReaderOneLine(benchmark::State& state) {
  const std::string text = Filled("\xA4\xA4", state.range(0));
  for (auto _ : state) {
    TTextPartReader::TSource source;
    source.Bytes = text;
    TTextPartReader reader(std::move(source), "text/plain; charset=big5");
    TTextLinePiece piece;
    while (reader.Next(piece)) benchmark::DoNotOptimize(piece.Text.data());
  }
  CountBytes(state, text.size());
}
BENCHMARK(BM_TextReaderOneLine)->Apply(Sizes);

}  // namespace

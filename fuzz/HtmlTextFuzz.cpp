// The text of HTML and of text parts: the HTML reader gives the same text
// whatever the block edges cut (block size from the first byte), every
// piece a text part reader hands over holds whole UTF-8 characters and
// stays within the piece bound, and each byte costs bounded work.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/common/HtmlText.h"
#include "app/common/TextPartReader.h"
#include "message/IdMessage.h"
#include "platform/IdCharset.h"

namespace {

// The text of html given to one stream in blocks of growing size, the first
// of firstBlock bytes, so that edges fall everywhere.
std::string TextInBlocks(std::string_view html, std::size_t firstBlock) {
  THtmlTextStream stream;
  std::string text;
  std::size_t block = firstBlock;
  while (!html.empty()) {
    const std::string_view now = html.substr(0, block++);
    stream.Write(now, text);
    html.remove_prefix(now.size());
  }
  stream.Finish(text);
  return text;
}

void ReadPart(std::string_view bytes, std::string_view contentType) {
  TIdMessage message;
  TIdText& part = message.Parts.Add<TIdText>();
  part.SetContentType(contentType);
  part.TextLines.SetText(bytes);
  TTextPartReader reader(message, part);
  TTextLinePiece piece;
  while (reader.Next(piece)) {
    if (piece.Text.size() > kTextLinePieceBytes || !IsValidUtf8(piece.Text)) __builtin_trap();
    if (piece.Text.find('\n') != std::string::npos) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view html(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t block = data[0] % 64 + 1;
  if (TextInBlocks(html, block) != TextInBlocks(html, html.size() + 1)) __builtin_trap();
  static constexpr std::string_view kTypes[] = {"text/html; charset=utf-8", "text/html",
                                                "text/plain; charset=big5", "text/plain; charset=iso-2022-jp"};
  ReadPart(html, kTypes[data[0] >> 6]);
  return 0;
}

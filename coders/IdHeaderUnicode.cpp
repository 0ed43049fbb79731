#include "coders/IdHeaderUnicode.h"

#include <optional>
#include <vector>

#include "coders/IdCoderMIME.h"
#include "headers/IdCoderHeader.h"
#include "headers/IdGlobal.h"
#include "headers/IdRememberedSearch.h"
#include "platform/IdCharset.h"

namespace {

// One piece of a header value: plain text, or the bytes of encoded words.
struct TPiece {
  bool Encoded = false;
  std::string Charset;  // encoded pieces: lower case, without a language
  std::string Bytes;
};

bool IsBase64Character(char c) { return Base64Alphabet.find(c) != std::string_view::npos; }

// As lenient as common readers: characters outside the alphabet are skipped
// and missing padding is added; one character too many cannot be decoded.
std::optional<std::string> DecodeB(std::string_view text) {
  std::string inAlphabet;
  for (char c : text)
    if (IsBase64Character(c)) inAlphabet += c;
  try {
    return TIdDecoderMIME::DecodeUnpadded(inAlphabet);
  } catch (...) {
    return std::nullopt;
  }
}

// How many Base64 characters the value holds before a position, asked at
// positions that never go back: a cursor counts each byte once.
class TBase64Count {
public:
  std::size_t Before(std::string_view value, std::size_t end) {
    for (; at_ < end; ++at_) count_ += IsBase64Character(value[at_]) ? 1 : 0;
    return count_;
  }

private:
  std::size_t at_ = 0, count_ = 0;
};

// The marks of the words are searched from left to right with remembered
// answers: candidates that share one far "?=" (or none at all) cost one
// search between them, not one each. A word that is not decoded costs no
// more: its charset is looked at first, and whether its Base64 has one
// character too many is counted, not decoded.
struct TWordMarkSearch {
  TRememberedSearch Question{"?"};
  TRememberedSearch Close{"?="};
  TBase64Count BeforeText, BeforeClose;
};

// Reads the encoded word starting at pos ("=?"); on success appends its piece
// and moves pos past its "?=".
bool ReadEncodedWord(std::string_view value, std::size_t& pos, std::vector<TPiece>& pieces,
                     TWordMarkSearch& search) {
  const std::size_t charsetEnd = search.Question.Find(value, pos + 2);
  if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= value.size() || value[charsetEnd + 2] != '?')
    return false;
  const char encoding = value[charsetEnd + 1];
  if (encoding != 'B' && encoding != 'b' && encoding != 'Q' && encoding != 'q') return false;
  const std::size_t textStart = charsetEnd + 3;
  const std::size_t textEnd = search.Close.Find(value, textStart);
  if (textEnd == std::string_view::npos) return false;
  std::string_view charset = value.substr(pos + 2, charsetEnd - pos - 2);
  charset = charset.substr(0, charset.find('*'));
  if (charset.empty()) return false;
  const bool q = encoding == 'Q' || encoding == 'q';
  const std::size_t base64 = search.BeforeClose.Before(value, textEnd) - search.BeforeText.Before(value, textStart);
  if (!q && base64 % 4 == 1) return false;  // DecodeB would refuse it
  const std::string_view text = value.substr(textStart, textEnd - textStart);
  std::optional<std::string> bytes = q ? DecodeQ(text) : DecodeB(text);
  if (!bytes) return false;
  pieces.push_back({true, Smalls(charset), std::move(*bytes)});
  pos = textEnd + 2;
  return true;
}

void AppendPlain(std::vector<TPiece>& pieces, char c) {
  if (pieces.empty() || pieces.back().Encoded) pieces.push_back({});
  pieces.back().Bytes += c;
}

std::vector<TPiece> SplitPieces(std::string_view value) {
  std::vector<TPiece> pieces;
  TWordMarkSearch search;
  std::size_t pos = 0;
  while (pos < value.size()) {
    if (value.compare(pos, 2, "=?") == 0 && ReadEncodedWord(value, pos, pieces, search)) continue;
    AppendPlain(pieces, value[pos++]);
  }
  return pieces;
}

bool IsWhiteSpace(std::string_view text) { return !text.empty() && Trim(text).empty(); }

// Drops white space between encoded words and joins neighbouring words of one charset.
std::vector<TPiece> JoinWords(const std::vector<TPiece>& pieces) {
  std::vector<TPiece> joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const TPiece& piece = pieces[i];
    const bool between = !piece.Encoded && i > 0 && i + 1 < pieces.size() && pieces[i - 1].Encoded &&
                         pieces[i + 1].Encoded && IsWhiteSpace(piece.Bytes);
    if (between) continue;
    if (piece.Encoded && !joined.empty() && joined.back().Encoded && joined.back().Charset == piece.Charset)
      joined.back().Bytes += piece.Bytes;
    else
      joined.push_back(piece);
  }
  return joined;
}

std::string PlainToUtf8(std::string_view text, std::string_view fallbackCharset) {
  return IsValidUtf8(text) ? std::string(text) : CharsetToUtf8(text, fallbackCharset);
}

}  // namespace

std::string DecodeHeaderToUtf8(std::string_view value, std::string_view fallbackCharset) {
  std::string out;
  for (const TPiece& piece : JoinWords(SplitPieces(value)))
    out += piece.Encoded ? CharsetToUtf8(piece.Bytes, piece.Charset) : PlainToUtf8(piece.Bytes, fallbackCharset);
  return out;
}

std::string HeaderToUtf8WithoutGuess(std::string_view value, std::string_view charset) {
  if (!IconvCharsetName(charset).empty()) return DecodeHeaderToUtf8(value, charset);
  return IsValidUtf8(value) ? DecodeHeaderToUtf8(value, "UTF-8") : std::string();
}

#include "headers/IdCoderHeader.h"

#include <algorithm>
#include <vector>

#include "headers/IdGlobal.h"
#include "headers/IdRememberedSearch.h"

int FindFrom(std::string_view sub, std::string_view text, int start) {
  if (start < 1) start = 1;
  if (static_cast<std::size_t>(start - 1) > text.size()) return 0;
  const std::size_t pos = text.find(sub, static_cast<std::size_t>(start - 1));
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string JisToShiftJis(std::string_view text) {
  constexpr char kEscape = 27;
  std::string result;
  bool doubleByte = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == kEscape) {
      if (i + 2 < text.size()) {
        const std::string_view sequence = text.substr(i + 1, 2);
        if (sequence == "$B") doubleByte = true;
        else if (sequence == "(B") doubleByte = false;
        i += 3;
      } else {
        ++i;
      }
    } else if (!doubleByte) {
      result += text[i++];
    } else if (i + 1 < text.size()) {
      const unsigned j1 = static_cast<unsigned char>(text[i]), j2 = static_cast<unsigned char>(text[i + 1]);
      const unsigned s1 = (j1 - 1) / 2 + (j1 < 95 ? 113 : 177);
      const unsigned s2 = (j1 % 2 == 0) ? j2 + 126 : j2 + (j2 < 96 ? 31 : 32);
      result += static_cast<char>(s1 & 0xFF);
      result += static_cast<char>(s2 & 0xFF);
      i += 2;
    } else {
      ++i;  // half a character at the end
    }
  }
  return result;
}

std::string DecodeQ(std::string_view payload) {
  std::string result;
  for (std::size_t i = 0; i < payload.size(); ++i) {
    const char c = payload[i];
    const int escaped = c == '=' ? HexByteAt(payload, i + 1) : -1;
    if (c == '_') {
      result += ' ';
    } else if (escaped >= 0) {
      result += static_cast<char>(escaped);
      i += 2;
    } else {
      result += c;
    }
  }
  return result;
}

namespace {

unsigned Base64Value(char c) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t pos = kAlphabet.find(c);
  return pos == std::string_view::npos ? 0 : static_cast<unsigned>(pos);
}

// Groups of four; characters outside the alphabet ("=", "?") count as 0 and
// the zero bytes they make are removed with all others at the end.
std::string DecodeB(std::string_view payloadWithClose) {
  std::string result;
  for (std::size_t i = 0; i + 4 <= payloadWithClose.size(); i += 4) {
    const unsigned x1 = Base64Value(payloadWithClose[i]), x2 = Base64Value(payloadWithClose[i + 1]);
    const unsigned x3 = Base64Value(payloadWithClose[i + 2]), x4 = Base64Value(payloadWithClose[i + 3]);
    result += static_cast<char>((x1 * 4 + x2 / 16) & 0xFF);
    result += static_cast<char>((x2 * 16 + x3 / 4) & 0xFF);
    result += static_cast<char>((x3 * 64 + x4) & 0xFF);
  }
  return result;
}

// The marks of one candidate word, 0-based; npos when missing.
struct WordMarks {
  std::size_t charsetEnd = std::string_view::npos, letterEnd = std::string_view::npos,
              closeMark = std::string_view::npos;
  bool WellFormed() const { return closeMark != std::string_view::npos; }
};

// The bytes of the well-formed word starting at start (its "=").
std::string DecodeWord(std::string_view text, std::size_t start, const WordMarks& marks) {
  auto slice = [&](std::size_t from, std::size_t to) { return text.substr(from, to - from); };  // [from, to)
  const std::string_view charset = slice(start + 2, marks.charsetEnd);
  const char letter = text[marks.charsetEnd + 1];  // first character after the second "?"
  std::string bytes = (letter == 'Q' || letter == 'q') ? DecodeQ(slice(marks.letterEnd + 1, marks.closeMark))
                                                       : DecodeB(slice(marks.letterEnd + 1, marks.closeMark + 2));
  return SameText(charset, "ISO-2022-JP") ? JisToShiftJis(bytes) : bytes;
}

// Decodes the well-formed words that start with one of the markers, from
// left to right. The search goes on one character after the start of a
// decoded word, so a word inside decoded text is decoded in turn. Decoded
// bytes are never longer than their word: they are written over the word's
// end, and the text before them is settled into the result, so no
// replacement moves the rest of the text.
class TWordDecoder {
public:
  TWordDecoder(std::string text, std::vector<std::string_view> markers)
      : text_(std::move(text)), capitals_(Capitals(text_)) {
    for (const std::string_view marker : markers) markers_.emplace_back(marker);
  }

  std::string Run() {
    std::size_t from = 0;
    for (;;) {
      std::size_t p = TRememberedSearch::npos;
      for (TRememberedSearch& marker : markers_) p = std::min(p, marker.Find(capitals_, from));
      if (p == TRememberedSearch::npos) break;
      const WordMarks marks = FindMarks(p);
      from = marks.WellFormed() ? Replace(p, marks) + 1 : p + 1;
    }
    result_.append(text_, settled_);
    return std::move(result_);
  }

private:
  WordMarks FindMarks(std::size_t p) {
    WordMarks marks;
    marks.charsetEnd = question_.Find(capitals_, p + 5);
    if (marks.charsetEnd != TRememberedSearch::npos) marks.letterEnd = question_.Find(capitals_, marks.charsetEnd + 1);
    if (marks.letterEnd != TRememberedSearch::npos) marks.closeMark = close_.Find(capitals_, marks.letterEnd + 1);
    return marks;
  }

  // Replaces the word at p by its bytes; returns where they start.
  std::size_t Replace(std::size_t p, const WordMarks& marks) {
    const std::string bytes = DecodeWord(text_, p, marks);
    const std::size_t end = marks.closeMark + 2;
    const std::size_t start = end - bytes.size();
    result_.append(text_, settled_, p - settled_);
    text_.replace(start, bytes.size(), bytes);
    capitals_.replace(start, bytes.size(), Capitals(bytes));
    settled_ = start;
    for (TRememberedSearch& marker : markers_) marker.Changed(start, end);
    question_.Changed(start, end);
    close_.Changed(start, end);
    return start;
  }

  std::string text_, capitals_;
  std::string result_;        // the decoded text before settled_
  std::size_t settled_ = 0;   // text_ from here on is still being decoded
  std::vector<TRememberedSearch> markers_;
  TRememberedSearch question_{"?"}, close_{"?="};
};

}  // namespace

std::string DecodeEncodedWords(std::string_view input) {
  // All "=?ISO" words first; then the "=?WINDOWS" words, together with any
  // "=?ISO" word that decoding them brings forth.
  std::string text = TWordDecoder(std::string(input), {"=?ISO"}).Run();
  text = TWordDecoder(std::move(text), {"=?WINDOWS", "=?ISO"}).Run();
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

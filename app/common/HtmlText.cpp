#include "app/common/HtmlText.h"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/IdCharset.h"
#include "headers/IdGlobal.h"

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A character reference's text; the zero character has none and is shown as
// U+FFFD, as browsers do.
std::string Utf8Of(std::uint32_t code) {
  return code == 0 ? std::string(kReplacementCharacter) : EncodeUtf8(code);
}

// The names of U+00A0 to U+00FF, in order.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct TNamedCharacter {
  std::string_view Name;
  std::uint32_t Code;
};

constexpr TNamedCharacter kOtherNames[] = {
    {"amp", '&'},       {"lt", '<'},         {"gt", '>'},         {"quot", '"'},       {"apos", '\''},
    {"euro", 0x20AC},   {"hellip", 0x2026},  {"mdash", 0x2014},   {"ndash", 0x2013},   {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"sbquo", 0x201A},   {"ldquo", 0x201C},   {"rdquo", 0x201D},   {"bdquo", 0x201E},
    {"bull", 0x2022},   {"trade", 0x2122},   {"dagger", 0x2020},  {"Dagger", 0x2021},  {"permil", 0x2030},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A},  {"OElig", 0x152},    {"oelig", 0x153},    {"Scaron", 0x160},
    {"scaron", 0x161},  {"Yuml", 0x178},     {"fnof", 0x192},     {"circ", 0x2C6},     {"tilde", 0x2DC},
    {"ensp", 0x2002},   {"emsp", 0x2003},    {"thinsp", 0x2009},  {"zwnj", 0x200C},    {"zwj", 0x200D},
    {"lrm", 0x200E},    {"rlm", 0x200F},     {"prime", 0x2032},   {"Prime", 0x2033},   {"larr", 0x2190},
    {"rarr", 0x2192},   {"uarr", 0x2191},    {"darr", 0x2193},    {"harr", 0x2194},    {"hearts", 0x2665},
};

std::uint32_t NamedCode(std::string_view name) {
  for (std::size_t i = 0; i < kLatin1Names.size(); ++i)
    if (kLatin1Names[i] == name) return static_cast<std::uint32_t>(0xA0 + i);
  for (const TNamedCharacter& named : kOtherNames)
    if (named.Name == name) return named.Code;
  return 0;
}

// "123" or "x7B" (the text after "#"); nothing when it is no number.
std::optional<std::uint32_t> NumericCode(std::string_view digits) {
  const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
  if (hex) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t code = 0;
  for (char c : digits) {
    const int value = HexDigitValue(c);
    if (value < 0 || (!hex && value > 9)) return std::nullopt;
    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
  }
  return code;
}

// br always breaks the line; a block element starts on a line of its own and
// a paragraph has an empty line around it, however many of them meet.
enum class TBreak { Always, Line, Paragraph };

struct TTagRule {
  std::string_view Name;
  TBreak Break;
};

constexpr TTagRule kBlockTags[] = {
    {"br", TBreak::Always},          {"p", TBreak::Paragraph},       {"div", TBreak::Line},
    {"li", TBreak::Line},          {"tr", TBreak::Line},           {"h1", TBreak::Paragraph},
    {"h2", TBreak::Paragraph},     {"h3", TBreak::Paragraph},      {"h4", TBreak::Paragraph},
    {"h5", TBreak::Paragraph},     {"h6", TBreak::Paragraph},      {"ul", TBreak::Line},
    {"ol", TBreak::Line},          {"dl", TBreak::Line},           {"dt", TBreak::Line},
    {"dd", TBreak::Line},          {"table", TBreak::Line},        {"blockquote", TBreak::Paragraph},
    {"pre", TBreak::Paragraph},    {"hr", TBreak::Line},           {"address", TBreak::Line},
    {"section", TBreak::Line},     {"article", TBreak::Line},      {"header", TBreak::Line},
    {"footer", TBreak::Line},      {"center", TBreak::Line},       {"body", TBreak::Line},
};

// Elements whose content is not text for the reader.
constexpr std::string_view kHiddenElements[] = {"script", "style", "head", "title", "template", "noscript"};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// One tag, read from just after its "<".
struct TTag {
  std::string Name;  // small letters
  bool Closing = false;
};

class THtmlTextWriter {
public:
  explicit THtmlTextWriter(std::string_view html) : html_(html) {}

  std::string Run() {
    while (pos_ < html_.size()) {
      const char c = html_[pos_];
      if (c == '<' && StartsMarkup())
        ReadMarkup();
      else if (c == '&')
        ReadReference();
      else
        AddCharacter(c);
    }
    return text_;
  }

private:
  bool StartsMarkup() const {
    if (pos_ + 1 >= html_.size()) return false;
    const char next = html_[pos_ + 1];
    return IsLetter(next) || next == '/' || next == '!' || next == '?';
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  void ReadMarkup() {
    if (html_.compare(pos_, 4, "<!--") == 0) {
      SkipPast("-->", pos_ + 4);
      return;
    }
    const TTag tag = ReadTag();
    if (!tag.Closing && IsHidden(tag.Name)) {
      SkipPastClosing(tag.Name);
      return;
    }
    if (tag.Name == "pre") pre_ += tag.Closing ? (pre_ > 0 ? -1 : 0) : 1;
    if (tag.Name == "td" || tag.Name == "th") {
      if (!tag.Closing) AddSpace();
      return;
    }
    for (const TTagRule& rule : kBlockTags)
      if (rule.Name == tag.Name) AddBreak(rule.Break);
  }

  // Reads "<name attributes>" or "</name>"; quoted attribute values may hold ">".
  TTag ReadTag() {
    TTag tag;
    std::size_t at = pos_ + 1;
    if (at < html_.size() && html_[at] == '/') {
      tag.Closing = true;
      ++at;
    }
    while (at < html_.size() && (IsLetter(html_[at]) || (html_[at] >= '0' && html_[at] <= '9')))
      tag.Name += static_cast<char>(html_[at++] | 0x20);
    char quote = 0;
    for (; at < html_.size(); ++at) {
      const char c = html_[at];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    pos_ = at < html_.size() ? at + 1 : html_.size();
    return tag;
  }

  static bool IsHidden(const std::string& name) {
    for (std::string_view hidden : kHiddenElements)
      if (hidden == name) return true;
    return false;
  }

  void SkipPast(std::string_view end, std::size_t from) {
    const std::size_t found = html_.find(end, from);
    pos_ = found == std::string_view::npos ? html_.size() : found + end.size();
  }

  // Past "</name ...>", found whatever the letter case.
  void SkipPastClosing(const std::string& name) {
    const std::string closing = "</" + name;
    for (std::size_t at = html_.find("</", pos_); at != std::string_view::npos; at = html_.find("</", at + 2)) {
      if (Smalls(html_.substr(at, closing.size())) == closing) {
        pos_ = at;
        ReadTag();
        return;
      }
    }
    pos_ = html_.size();
  }

  void ReadReference() {
    constexpr std::size_t kLongestReference = 10;
    const std::size_t semicolon = html_.find(';', pos_ + 1);
    if (semicolon != std::string_view::npos && semicolon - pos_ - 1 <= kLongestReference) {
      const std::string character = CharacterReference(html_.substr(pos_ + 1, semicolon - pos_ - 1));
      if (!character.empty()) {
        AddText(character);
        pos_ = semicolon + 1;
        return;
      }
    }
    AddCharacter('&');
  }

  void AddCharacter(char c) {
    ++pos_;
    if (IsSpace(c) && pre_ == 0) {
      AddSpace();
    } else if (c == '\r' && pre_ > 0) {
      // a CR LF inside pre ends the line once
    } else {
      AddText(std::string_view(&c, 1));
    }
  }

  void AddText(std::string_view text) {
    if (pendingSpace_ && !text_.empty() && text_.back() != '\n') text_ += ' ';
    pendingSpace_ = false;
    text_ += text;
  }

  void AddSpace() { pendingSpace_ = true; }

  void AddBreak(TBreak kind) {
    pendingSpace_ = false;
    if (kind == TBreak::Always || (!text_.empty() && text_.back() != '\n')) text_ += '\n';
    if (kind == TBreak::Paragraph && text_.size() >= 2 && text_.compare(text_.size() - 2, 2, "\n\n") != 0)
      text_ += '\n';
  }

  std::string_view html_;
  std::size_t pos_ = 0;
  std::string text_;
  bool pendingSpace_ = false;
  int pre_ = 0;
};

// The text cut into lines without trailing blanks, at most one empty line in
// a row, none at the start or the end.
std::vector<std::string> TidyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    const bool blank = line.empty();
    if (!blank || (!lines.empty() && !lines.back().empty())) lines.push_back(std::move(line));
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

std::string CharacterReference(std::string_view reference) {
  if (!reference.empty() && reference[0] == '#') {
    const std::optional<std::uint32_t> code = NumericCode(reference.substr(1));
    if (!code) return {};
    // The C1 range is read as Windows-1252, as browsers do.
    if (*code >= 0x80 && *code <= 0x9F) return CharsetToUtf8(std::string(1, static_cast<char>(*code)), "WINDOWS-1252");
    return Utf8Of(*code);
  }
  const std::uint32_t code = NamedCode(reference);
  return code == 0 ? std::string() : Utf8Of(code);
}

std::vector<std::string> HtmlToTextLines(std::string_view html) { return TidyLines(THtmlTextWriter(html).Run()); }

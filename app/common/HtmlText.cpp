#include "app/common/HtmlText.h"

#include <algorithm>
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

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsNameCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

bool IsHidden(std::string_view name) {
  for (std::string_view hidden : kHiddenElements)
    if (hidden == name) return true;
  return false;
}

char Small(char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); }

}  // namespace

// The text lines as one text with a line feed after each line, written by a
// state machine that reads the HTML one byte at a time: markup, comments,
// hidden elements and references cut by a block edge continue in the next
// block, and no byte is looked at more than a bounded number of times.
class THtmlTextStream::TMachine {
public:
  void Write(std::string_view html, std::string& out) {
    out_ = &out;
    for (const char c : html) Step(c);
  }

  // Markup still open at the end is dropped; a "<" or "&" that starts
  // nothing stands for itself.
  void Finish(std::string& out) {
    out_ = &out;
    if (state_ == TState::Less) {
      state_ = TState::Text;
      AddCharacter('<');
    } else if (state_ == TState::Reference) {
      FailReference();
      Finish(out);
    }
    state_ = TState::Text;
  }

private:
  enum class TState { Text, Less, Tag, Comment, Hidden, Reference };
  enum class TTagPart { Name, Attributes };

  // Longest text between "&" and ";" of a reference; the longest name above
  // and the longest numeric form fit in it.
  static constexpr std::size_t kLongestReference = 10;
  // Longer than every element name acted on: the rest of a name is not kept.
  static constexpr std::size_t kLongestName = 16;

  void Step(char c) {
    switch (state_) {
      case TState::Text:
        if (c == '<') {
          state_ = TState::Less;
        } else if (c == '&') {
          state_ = TState::Reference;
          reference_.clear();
        } else {
          AddCharacter(c);
        }
        break;
      case TState::Less: StepLess(c); break;
      case TState::Tag: StepTag(c); break;
      case TState::Comment: StepComment(c); break;
      case TState::Hidden: StepHidden(c); break;
      case TState::Reference: StepReference(c); break;
    }
  }

  // After "<": markup begins with a letter, "/", "!" or "?".
  void StepLess(char c) {
    if (!IsLetter(c) && c != '/' && c != '!' && c != '?') {
      state_ = TState::Text;
      AddCharacter('<');
      Step(c);
      return;
    }
    StartTag(false);
    if (c == '/') {
      closing_ = true;
    } else if (c == '!') {
      part_ = TTagPart::Attributes;  // a declaration or comment has no name
      commentMarks_ = 1;
    } else {
      StepTag(c);
    }
  }

  void StartTag(bool discard) {
    state_ = TState::Tag;
    part_ = TTagPart::Name;
    name_.clear();
    closing_ = false;
    quote_ = 0;
    discard_ = discard;
    commentMarks_ = -1;
  }

  // "<!--" opens a comment; every other markup is read as a tag: its name,
  // then anything up to a ">" outside quoted attribute values.
  void StepTag(char c) {
    if (commentMarks_ > 0) {
      if (c == '-' && ++commentMarks_ == 3) {
        state_ = TState::Comment;
        dashes_ = 0;
        return;
      }
      if (c != '-') commentMarks_ = -1;
    }
    if (part_ == TTagPart::Name) {
      if (IsNameCharacter(c)) {
        if (name_.size() <= kLongestName) name_ += Small(c);
        return;
      }
      part_ = TTagPart::Attributes;
    }
    if (quote_ != 0) {
      if (c == quote_) quote_ = 0;
    } else if (c == '"' || c == '\'') {
      quote_ = c;
    } else if (c == '>') {
      state_ = TState::Text;
      if (!discard_) ActOnTag();
    }
  }

  void StepComment(char c) {
    if (c == '>' && dashes_ >= 2) state_ = TState::Text;
    dashes_ = c == '-' ? dashes_ + 1 : 0;
  }

  // Inside script, style and the other hidden elements: up to "</name",
  // whatever its letter case, and the rest of that tag.
  void StepHidden(char c) {
    const std::size_t patternSize = hidden_.size() + 2;
    const char expected = matched_ == 0 ? '<' : matched_ == 1 ? '/' : hidden_[matched_ - 2];
    if (Small(c) == expected) {
      if (++matched_ == patternSize) {
        StartTag(true);
        name_ = hidden_;
      }
      return;
    }
    matched_ = c == '<' ? 1 : 0;  // "<" appears in the pattern only at its start
  }

  void StepReference(char c) {
    if (c == ';') {
      const std::string character = CharacterReference(reference_);
      if (character.empty()) {
        reference_ += c;
        FailReference();
        return;
      }
      state_ = TState::Text;
      AddText(character);
      return;
    }
    reference_ += c;
    if (reference_.size() > kLongestReference) FailReference();
  }

  // The "&" stands for itself and the text after it is read again as text.
  void FailReference() {
    state_ = TState::Text;
    const std::string again = std::move(reference_);
    reference_.clear();
    AddCharacter('&');
    for (const char c : again) Step(c);
  }

  void ActOnTag() {
    if (!closing_ && IsHidden(name_)) {
      state_ = TState::Hidden;
      hidden_ = name_;
      matched_ = 0;
      return;
    }
    if (name_ == "pre") pre_ += closing_ ? (pre_ > 0 ? -1 : 0) : 1;
    if (name_ == "td" || name_ == "th") {
      if (!closing_) pendingSpace_ = true;
      return;
    }
    for (const TTagRule& rule : kBlockTags)
      if (rule.Name == name_) AddBreak(rule.Break);
  }

  void AddCharacter(char c) {
    if (IsSpace(c) && pre_ == 0) {
      pendingSpace_ = true;
    } else if (c == '\r' && pre_ > 0) {
      // a CR LF inside pre ends the line once
    } else {
      AddText(std::string_view(&c, 1));
    }
  }

  void AddText(std::string_view text) {
    if (pendingSpace_ && written_ > 0 && newlines_ == 0) Emit(' ');
    pendingSpace_ = false;
    for (const char c : text) Emit(c);
  }

  void AddBreak(TBreak kind) {
    pendingSpace_ = false;
    if (kind == TBreak::Always || (written_ > 0 && newlines_ == 0)) Emit('\n');
    if (kind == TBreak::Paragraph && written_ >= 2 && newlines_ < 2) Emit('\n');
  }

  void Emit(char c) {
    *out_ += c;
    written_ = std::min(written_ + 1, 2);
    newlines_ = c == '\n' ? newlines_ + 1 : 0;
  }

  TState state_ = TState::Text;
  std::string* out_ = nullptr;
  // The tag being read.
  TTagPart part_ = TTagPart::Name;
  std::string name_;  // small letters, at most kLongestName + 1 of them
  bool closing_ = false, discard_ = false;
  char quote_ = 0;
  int commentMarks_ = -1;  // of "<!--": 1 after "<!", 2 after "<!-"; -1: not a comment
  int dashes_ = 0;          // in a comment: "-" bytes just read
  std::string hidden_;      // the hidden element being skipped
  std::size_t matched_ = 0;  // bytes of "</" + hidden_ matched
  std::string reference_;    // the text after "&", at most kLongestReference + 1 bytes
  // What has been written: its length (counted up to 2) and the line feeds
  // at its end.
  int written_ = 0, newlines_ = 0;
  bool pendingSpace_ = false;
  int pre_ = 0;
};

THtmlTextStream::THtmlTextStream() : machine_(std::make_unique<TMachine>()) {}
THtmlTextStream::~THtmlTextStream() = default;

void THtmlTextStream::Write(std::string_view html, std::string& out) { machine_->Write(html, out); }

void THtmlTextStream::Finish(std::string& out) { machine_->Finish(out); }

namespace {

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

std::vector<std::string> HtmlToTextLines(std::string_view html) {
  THtmlTextStream stream;
  std::string text;
  stream.Write(html, text);
  stream.Finish(text);
  return TidyLines(text);
}

#include "app/common/TextPartReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "app/common/HtmlText.h"
#include "app/common/MessageDisplay.h"
#include "headers/IdException.h"
#include "headers/IdGlobal.h"
#include "headers/IdHeaderParameters.h"
#include "headers/IdResourceStrings.h"
#include "message/IdMessage.h"
#include "platform/IdCharset.h"

namespace {

constexpr std::size_t kReadBlockBytes = 16384;
// How much of a line without a declared charset is looked at to judge it.
constexpr std::size_t kJudgedBytes = 4 * kTextLinePieceBytes;

// Where the bytes of a text come from.
class TByteSource {
public:
  virtual ~TByteSource() = default;
  // The next block into block; false at the end.
  virtual bool Read(std::string& block) = 0;
};

class TFileSource : public TByteSource {
public:
  explicit TFileSource(std::string path) : path_(std::move(path)) {}
  ~TFileSource() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;

  bool Read(std::string& block) override {
    if (file_ == nullptr) {
      file_ = std::fopen(path_.c_str(), "rb");
      if (file_ == nullptr) Fail();
    }
    block.resize(kReadBlockBytes);
    block.resize(std::fread(block.data(), 1, block.size(), file_));
    if (block.empty() && std::ferror(file_)) Fail();
    return !block.empty();
  }

private:
  [[noreturn]] void Fail() const {
    throw EIdException(Format(RSIdText::CannotReadFile, path_.c_str(), std::strerror(errno)));
  }

  std::string path_;
  std::FILE* file_ = nullptr;
};

// Bytes held in memory.
class TBytesSource : public TByteSource {
public:
  explicit TBytesSource(std::string_view bytes) : bytes_(bytes) {}
  bool Read(std::string& block) override {
    block.assign(bytes_.substr(0, kReadBlockBytes));
    bytes_.remove_prefix(block.size());
    return !block.empty();
  }

private:
  std::string_view bytes_;
};

// Lines held in memory, each given the CR LF it has in a file of the same
// text, so a lone CR in a line (a byte of the message line) shows as it does
// from the file. In a wide charset (code units of unitBytes) the line ends
// reception cut at are single bytes of its characters (the LF of "\n\0"):
// they are put back between the lines, and after the last only when the text
// would end inside a code unit (the LF of a final "\0\n").
class TLinesSource : public TByteSource {
public:
  TLinesSource(const TStrings& lines, int unitBytes) : lines_(lines), unitBytes_(unitBytes) {}
  bool Read(std::string& block) override {
    block.clear();
    while (next_ < lines_.Count() && block.size() < kReadBlockBytes) {
      if (wide() && next_ > 0) block += '\n';
      block.append(lines_[next_++]);
      if (!wide()) block += "\r\n";
    }
    if (wide() && next_ == lines_.Count() && !ended_) {
      ended_ = true;
      if ((read_ + block.size()) % unitBytes_ != 0) block += '\n';
    }
    read_ += block.size();
    return !block.empty() || next_ < lines_.Count();
  }

private:
  bool wide() const { return unitBytes_ > 1; }

  const TStrings& lines_;
  const std::size_t unitBytes_;
  std::size_t read_ = 0;  // bytes handed out so far
  int next_ = 0;
  bool ended_ = false;    // the last line was handed out
};

// The length of text without an incomplete UTF-8 sequence at its end.
std::size_t WithoutCutSequence(std::string_view text) {
  for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (byte < 0x80) return text.size();
    if (byte >= 0xC0) {
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return length > back ? text.size() - back : text.size();
    }
  }
  return text.size();
}

// Bytes of a text to UTF-8 whose line ends are all "\n". A declared charset
// converts the whole text as one stream (it may be stateful, or not even
// ASCII-compatible); without one, each line is judged on its own, as
// TextToUtf8 judges a line held in memory.
class TUtf8Lines {
public:
  // A shown line ends at CR LF, at a lone LF and at a lone CR, whichever
  // source the bytes come from.
  TUtf8Lines(std::string_view charset, std::string_view fallbackCharset)
      : declared_(!charset.empty() && !SameText(charset, "us-ascii")),
        declaredDecoder_(declared_ ? charset : "UTF-8"),
        utf8Decoder_("UTF-8"),
        fallbackDecoder_(fallbackCharset) {}

  void Write(std::string_view bytes, std::string& out) {
    if (declared_) {
      converted_.clear();
      declaredDecoder_.Write(bytes, converted_);
      NormaliseLineEnds(converted_, out);
    } else {
      WriteUndeclared(bytes, out);
    }
  }

  void Finish(std::string& out) {
    if (declared_) {
      converted_.clear();
      declaredDecoder_.Finish(converted_);
      NormaliseLineEnds(converted_, out);
    } else if (judged_ || !head_.empty()) {
      if (!judged_) Judge(out, false);
      current_->Finish(out);
      judged_ = false;
    }
  }

private:
  // Every CR LF and lone CR of text made one LF; afterCR_ carries a CR that
  // ended the last text, whose LF may start this one.
  void NormaliseLineEnds(std::string_view text, std::string& out) {
    if (text.empty()) return;
    if (afterCR_ && text.front() == '\n') text.remove_prefix(1);
    afterCR_ = false;
    while (!text.empty()) {
      const std::size_t cr = text.find('\r');
      out.append(text.substr(0, cr));
      if (cr == std::string_view::npos) return;
      out += '\n';
      text.remove_prefix(cr + 1);
      if (text.empty()) afterCR_ = true;
      else if (text.front() == '\n') text.remove_prefix(1);
    }
  }

  void WriteUndeclared(std::string_view bytes, std::string& out) {
    while (!bytes.empty()) {
      if (afterCR_ && bytes.front() == '\n') {
        bytes.remove_prefix(1);
        afterCR_ = false;
        continue;
      }
      afterCR_ = false;
      const std::size_t end = bytes.find_first_of("\r\n");
      LineContent(bytes.substr(0, end), out);
      if (end == std::string_view::npos) break;
      if (!judged_) Judge(out, false);
      current_->Finish(out);
      out += '\n';
      judged_ = false;
      afterCR_ = bytes[end] == '\r';
      bytes.remove_prefix(end + 1);
    }
  }

  void LineContent(std::string_view bytes, std::string& out) {
    if (judged_) {
      current_->Write(bytes, out);
      return;
    }
    head_ += bytes;
    if (head_.size() >= kJudgedBytes) Judge(out, true);
  }

  // The line (or its head, when cut) decides which charset reads the line.
  void Judge(std::string& out, bool cut) {
    const std::string_view judged(head_.data(), cut ? WithoutCutSequence(head_) : head_.size());
    current_ = IsValidUtf8(judged) ? &utf8Decoder_ : &fallbackDecoder_;
    current_->Write(head_, out);
    head_.clear();
    judged_ = true;
  }

  const bool declared_;
  TIdCharsetDecoder declaredDecoder_, utf8Decoder_, fallbackDecoder_;
  TIdCharsetDecoder* current_ = nullptr;
  std::string converted_;
  std::string head_;     // the start of a line not yet judged
  bool judged_ = false;  // the line being read has its charset
  bool afterCR_ = false;
};

// The cut of text at or before at that falls between two UTF-8 characters
// (at itself when no character starts in the four bytes before it).
std::size_t CharacterBoundary(std::string_view text, std::size_t at) {
  for (std::size_t cut = at; cut > 0 && cut + 4 > at; --cut)
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) return cut;
  return at;
}

// Text whose lines end with "\n", handed over as line pieces. Tidy (for the
// text of HTML): blanks at line ends dropped, at most one empty line in a
// row, none at the start or the end.
class TLinePieces {
public:
  explicit TLinePieces(bool tidy) : tidy_(tidy) {}

  void Write(std::string_view text, std::deque<TTextLinePiece>& out) {
    out_ = &out;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      Append(text.substr(0, end));
      if (end == std::string_view::npos) break;
      EndLine();
      text.remove_prefix(end + 1);
    }
  }

  void Finish(std::deque<TTextLinePiece>& out) {
    out_ = &out;
    if (tidy_ || open_) EndLine();
  }

private:
  void Append(std::string_view text) {
    if (text.empty()) return;
    open_ = true;
    if (!tidy_) {
      line_ += text;
      CutLongLine();
      return;
    }
    // Blanks wait until text follows them on the line.
    while (!text.empty()) {
      const std::size_t blanks = std::min(text.size(), text.find_first_not_of(' '));
      blanks_ += blanks;
      text.remove_prefix(blanks);
      if (text.empty()) break;
      const std::size_t words = std::min(text.size(), text.find(' '));
      AddHeldBlanks();
      line_ += text.substr(0, words);
      CutLongLine();
      text.remove_prefix(words);
    }
  }

  void AddHeldBlanks() {
    while (blanks_ > 0) {
      const std::size_t now = std::min(blanks_, kTextLinePieceBytes);
      line_.append(now, ' ');
      blanks_ -= now;
      CutLongLine();
    }
  }

  void CutLongLine() {
    while (line_.size() > kTextLinePieceBytes) {
      const std::size_t cut = CharacterBoundary(line_, kTextLinePieceBytes);
      HandOver(line_.substr(0, cut), true);
      line_.erase(0, cut);
    }
  }

  void EndLine() {
    blanks_ = 0;
    const bool empty = line_.empty() && !lineGoingOn_;
    if (tidy_ && empty) {
      emptyWaiting_ = anyLine_;
    } else {
      HandOver(std::move(line_), false);
    }
    line_.clear();
    open_ = false;
  }

  void HandOver(std::string text, bool goesOn) {
    if (emptyWaiting_ && !lineGoingOn_) out_->push_back({});
    emptyWaiting_ = false;
    out_->push_back({std::move(text), goesOn});
    lineGoingOn_ = goesOn;
    anyLine_ = true;
  }

  const bool tidy_;
  std::deque<TTextLinePiece>* out_ = nullptr;
  std::string line_;            // the line's text not handed over yet
  std::size_t blanks_ = 0;      // tidy: blanks held back at the line's end
  bool open_ = false;           // text has come since the last line end
  bool lineGoingOn_ = false;    // a piece of this line has been handed over
  bool anyLine_ = false;        // a line has been handed over
  bool emptyWaiting_ = false;   // tidy: an empty line, if text follows
};

}  // namespace

class TTextPartReader::TState {
public:
  TState(std::unique_ptr<TByteSource> source, std::string_view charset, std::string_view fallbackCharset,
         bool html)
      : source_(std::move(source)),
        utf8_(charset, fallbackCharset),
        html_(html),
        lines_(html) {
    if (html_) htmlStream_ = std::make_unique<THtmlTextStream>();
  }

  bool Next(TTextLinePiece& piece) {
    while (pieces_.empty() && !ended_) Fill();
    if (pieces_.empty()) return false;
    piece = std::move(pieces_.front());
    pieces_.pop_front();
    return true;
  }

private:
  void Fill() {
    text_.clear();
    if (source_->Read(block_)) {
      utf8_.Write(block_, text_);
    } else {
      ended_ = true;
      utf8_.Finish(text_);
    }
    if (html_) {
      shown_.clear();
      htmlStream_->Write(text_, shown_);
      if (ended_) htmlStream_->Finish(shown_);
      lines_.Write(shown_, pieces_);
    } else {
      lines_.Write(text_, pieces_);
    }
    if (ended_) lines_.Finish(pieces_);
  }

  std::unique_ptr<TByteSource> source_;
  TUtf8Lines utf8_;
  const bool html_;
  std::unique_ptr<THtmlTextStream> htmlStream_;
  TLinePieces lines_;
  std::string block_, text_, shown_;
  std::deque<TTextLinePiece> pieces_;
  bool ended_ = false;
};

namespace {

std::unique_ptr<TByteSource> SourceOf(TTextPartReader::TSource source, std::string_view charset) {
  if (source.Lines != nullptr) return std::make_unique<TLinesSource>(*source.Lines, CodeUnitBytes(charset));
  if (!source.FilePath.empty()) return std::make_unique<TFileSource>(std::move(source.FilePath));
  return std::make_unique<TBytesSource>(source.Bytes);
}

TTextPartReader::TSource PartSource(const TIdText& part) {
  TTextPartReader::TSource source;
  if (part.SavedFilePath.empty()) source.Lines = &part.TextLines;
  else source.FilePath = part.SavedFilePath;
  return source;
}

}  // namespace

TTextPartReader::TTextPartReader(TSource source, std::string_view contentType, std::string_view fallbackCharset) {
  const std::string charset = CharsetOf(contentType);
  state_ = std::make_unique<TState>(SourceOf(std::move(source), charset), charset, fallbackCharset,
                                    MediaType(contentType) == "text/html");
}

TTextPartReader::TTextPartReader(const TIdMessage& message, const TIdText& part, std::string_view fallbackCharset)
    : TTextPartReader(PartSource(part), EffectiveContentType(message, part), fallbackCharset) {}

namespace {

TTextPartReader::TSource ShownSource(const TShownText& text) {
  TTextPartReader::TSource source;
  source.Lines = text.Lines;
  source.Bytes = text.Bytes;
  source.FilePath = text.FilePath;
  return source;
}

}  // namespace

TTextPartReader::TTextPartReader(const TShownText& text, std::string_view fallbackCharset)
    : TTextPartReader(ShownSource(text), text.ContentType, fallbackCharset) {}

// The shown texts one after another; the separator goes out with the first
// line of a text that follows a text that showed lines, so that a text that
// shows none adds no separator.
class TTextPartReader::TSequence {
public:
  TSequence(std::vector<TShownText> texts, std::string_view fallbackCharset)
      : texts_(std::move(texts)), fallbackCharset_(fallbackCharset) {}

  bool Next(TTextLinePiece& piece) {
    if (held_) {
      piece = std::move(*held_);
      held_.reset();
      return true;
    }
    while (!reader_ || !reader_->Next(piece)) {
      if (next_ == texts_.size()) return false;
      reader_ = std::make_unique<TTextPartReader>(texts_[next_++], fallbackCharset_);
      separatorDue_ = anyLine_;
    }
    anyLine_ = true;
    if (separatorDue_) {
      separatorDue_ = false;
      held_ = std::move(piece);
      piece = {std::string(kPartSeparator), false};
    }
    return true;
  }

private:
  std::vector<TShownText> texts_;
  std::string fallbackCharset_;
  std::size_t next_ = 0;
  std::unique_ptr<TTextPartReader> reader_;
  std::optional<TTextLinePiece> held_;  // a text's first line, behind its separator
  bool anyLine_ = false;
  bool separatorDue_ = false;
};

TTextPartReader::TTextPartReader(const TIdMessage& message, std::string_view fallbackCharset)
    : sequence_(std::make_unique<TSequence>(ShownTexts(message), fallbackCharset)) {}

TTextPartReader::~TTextPartReader() = default;
TTextPartReader::TTextPartReader(TTextPartReader&&) noexcept = default;
TTextPartReader& TTextPartReader::operator=(TTextPartReader&&) noexcept = default;

bool TTextPartReader::Next(TTextLinePiece& piece) { return sequence_ ? sequence_->Next(piece) : state_->Next(piece); }

#include "message/IdHeaderList.h"

#include "headers/IdGlobal.h"

namespace {
bool IsContinuationLine(const std::string& line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// Trim without copying: a long folded value is joined line by line.
void TrimInPlace(std::string& text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= 32) ++first;
  if (first > 0) text.erase(0, first);
}

// Header names compare without regard to case. The letters A to Z stand for
// the locale's case-insensitive comparison: header names are ASCII.
bool SameHeaderName(std::string_view a, std::string_view b) { return SameText(a, b); }

// HeaderNameAt as a view into the line: every header lookup reads the name of
// every line, so the line is not copied for it.
std::string_view NameView(const TIdHeaderList& headers, int index) {
  const std::string& line = headers[index];
  const int colon = TextPos(TrimRight(headers.Separator), line);
  return colon == 0 ? std::string_view() : std::string_view(line).substr(0, static_cast<std::size_t>(colon - 1));
}

// A name without the blanks before its colon, still a view: no copy per line.
std::string_view WithoutTrailingBlanks(std::string_view name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}
}  // namespace

std::string TIdHeaderList::HeaderNameAt(int index) const { return std::string(NameView(*this, index)); }

namespace {

// Whether a name can be looked up by its first bytes alone: ASCII (never a
// lead byte of a double-byte code page, never a zero byte), without a colon
// and not ending in a blank. Every name a caller spells out is such a name.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.back() == ' ' || name.back() == '\t') return false;
  for (const char c : name)
    if (c == ':' || c == '\0' || static_cast<unsigned char>(c) >= 0x80 || IsLeadByte(static_cast<unsigned char>(c)))
      return false;
  return true;
}

// NameView's answer for a plain name without searching the line for its
// colon: the line starts with the name, then blanks, then the colon. The
// bytes before the colon are then ASCII, so no earlier colon (nor a
// double-byte character hiding one) can end the name sooner.
bool StartsWithPlainName(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || !SameHeaderName(line.substr(0, name.size()), name)) return false;
  std::size_t at = name.size();
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at < line.size() && line[at] == ':';
}

}  // namespace

int TIdHeaderList::FindHeader(std::string_view name) const {
  // Every lookup reads every line: the usual separator and name take the
  // short way, which reads only a line's first bytes.
  if (TrimRight(Separator) == ":" && IsPlainName(name)) {
    for (int i = 0; i < Count(); ++i)
      if (StartsWithPlainName((*this)[i], name)) return i;
    return -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (SameHeaderName(WithoutTrailingBlanks(NameView(*this, i)), name)) return i;  // "Subject :" is obsolete but valid
  return -1;
}

std::string TIdHeaderList::HeaderValueAt(int index) const {
  if (index < 0 || index >= Count()) return {};
  const std::string& line = (*this)[index];
  const std::size_t valueStart = NameView(*this, index).size() + 1;
  std::string value = valueStart < line.size() ? line.substr(valueStart) : std::string();
  if (UnfoldOnRead) {
    // Each continuation line adds one blank and its own trimmed text.
    for (int next = index + 1; next < Count() && IsContinuationLine((*this)[next]); ++next) {
      TrimInPlace(value);
      value += ' ';
      value += Trim((*this)[next]);
    }
  }
  TrimInPlace(value);
  return value;
}

std::string TIdHeaderList::HeaderValue(std::string_view name) const { return HeaderValueAt(FindHeader(name)); }

void TIdHeaderList::SetHeader(std::string_view name, std::string_view value) {
  int index = FindHeader(name);
  if (!value.empty()) {
    if (index == -1) index = Add(std::string());
    std::string line = std::string(name) + Separator + std::string(value);
    if (FoldOnWrite) {
      RemoveContinuationLines(index);
      PutFolded(line, index);
    } else {
      Put(index, std::move(line));
    }
  } else if (index != -1) {
    if (FoldOnWrite) RemoveContinuationLines(index);
    Delete(index);
  }
}

void TIdHeaderList::RemoveContinuationLines(int index) {
  while (index + 1 < Count() && IsContinuationLine((*this)[index + 1])) Delete(index + 1);
}

TStrings TIdHeaderList::FoldHeaderLine(std::string_view line) const {
  const std::string wrapped = WrapHeaderText(line, "\r\n ", "\t ,", FoldWidth);
  // Cut at each line break with a cursor: the rest is never copied.
  const TTextSearch search(wrapped);
  TStrings pieces;
  for (std::size_t from = 0; from < wrapped.size();) {
    const std::size_t lineBreak = search.Find("\r\n", from);
    const std::size_t end = lineBreak == TTextSearch::npos ? wrapped.size() : lineBreak;
    pieces.Add(TrimRight(std::string_view(wrapped).substr(from, end - from)));
    from = lineBreak == TTextSearch::npos ? wrapped.size() : lineBreak + 2;
  }
  return pieces;
}

void TIdHeaderList::PutFolded(std::string_view line, int index) {
  const TStrings pieces = FoldHeaderLine(line);
  if (pieces.Empty()) {
    Put(index, std::string());
    return;
  }
  // In order behind each other: only the lines after the header move.
  Put(index, pieces[0]);
  for (int i = 1; i < pieces.Count(); ++i) Insert(index + i, pieces[i]);
}

namespace {
// The scan state of WrapHeaderText; positions count from 1.
struct WrapScan {
  std::string_view text, breakText, breakChars;
  int maxColumn;
  int pos = 1, column = 1, segmentStart = 1, breakPos = 0;
  bool inQuotes = false, atExistingBreak = false;
  std::string result;

  WrapScan(std::string_view text, std::string_view breakText, std::string_view breakChars, int maxColumn)
      : text(text), breakText(breakText), breakChars(breakChars), maxColumn(maxColumn) {}

  int Length() const { return static_cast<int>(text.size()); }
  unsigned char At(int p) const { return static_cast<unsigned char>(text[static_cast<std::size_t>(p - 1)]); }
  bool IsBreakChar(unsigned char ch) const { return breakChars.find(static_cast<char>(ch)) != std::string_view::npos; }
  std::string_view Slice(int from, int to) const {  // from..to inclusive, clipped to the text
    if (to > Length()) to = Length();
    return from > to ? std::string_view() : text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  }

  // Looks at the character at pos; returns it.
  unsigned char Classify() {
    const unsigned char ch = At(pos);
    if (IsLeadByte(ch)) {
      ++pos;  // the trail byte is taken without a test
      ++column;
    } else if (!breakText.empty() && ch == static_cast<unsigned char>(breakText[0])) {
      if (!inQuotes) {
        atExistingBreak = SameText(text.substr(static_cast<std::size_t>(pos - 1), breakText.size()), breakText);
        if (atExistingBreak) {
          pos += static_cast<int>(breakText.size()) - 1;
          breakPos = pos;
        }
      }
    } else if (IsBreakChar(ch)) {
      if (!inQuotes) breakPos = pos;
    } else if (ch == '"') {
      inQuotes = !inQuotes;
    }
    return ch;
  }

  void Cut(unsigned char ch) {
    column = pos - breakPos;
    result += Slice(segmentStart, breakPos);
    if (ch != '"') {
      while (pos <= Length() && (IsBreakChar(At(pos)) || At(pos) == '\r' || At(pos) == '\n')) ++pos;
    }
    // A single remaining character gets no break.
    if (!atExistingBreak && pos < Length()) result += breakText;
    segmentStart = ++breakPos;
    atExistingBreak = false;
  }
};
}  // namespace

std::string WrapHeaderText(std::string_view text, std::string_view breakText, std::string_view breakChars,
                           int maxColumn) {
  WrapScan scan{text, breakText, breakChars, maxColumn};
  while (scan.pos <= scan.Length()) {
    const unsigned char ch = scan.Classify();
    ++scan.pos;
    ++scan.column;
    if (!scan.inQuotes &&
        (scan.atExistingBreak || (scan.column > scan.maxColumn && scan.breakPos > scan.segmentStart)))
      scan.Cut(ch);
  }
  scan.result += scan.Slice(scan.segmentStart, scan.Length());
  return scan.result;
}

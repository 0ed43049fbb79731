#pragma once
// The header lines of a message or of one message part.
//
// Lines are kept as they arrived, one physical line each, without line ends;
// duplicates are allowed. A line that starts with a blank or a TAB is a
// continuation line and belongs to the nearest line above it that is not one
// (RFC 822 folding). Reading a value joins the continuation lines (unfolding);
// writing a value replaces the header's lines and folds the new line at
// `FoldWidth` columns. No operation here raises an error of its own.
#include <string>
#include <string_view>

#include "headers/IdClasses.h"

class TIdHeaderList : public TStrings {
public:
  // Written between name and value by SetHeader; right-trimmed (":") it ends a
  // name when reading.
  std::string Separator = ": ";
  // HeaderValueAt appends the continuation lines to the value.
  bool UnfoldOnRead = true;
  // SetHeader removes the old continuation lines and writes the new line folded.
  bool FoldOnWrite = true;
  // Column limit for folding.
  int FoldWidth = 78;

  // The text before the first ":" of the line at the index, unchanged (a blank
  // before the colon stays part of the name); empty for a line without ":".
  std::string HeaderNameAt(int index) const;
  // Index of the first line whose name equals name without regard to case, or
  // -1; blanks between a name and its colon (the obsolete "Subject :") do not
  // count. Continuation lines take part but never match a real name; a line
  // without ":" matches only the empty name.
  int FindHeader(std::string_view name) const;
  // The value after the first ":" (for a line without ":" the line without its
  // first character), with the following continuation lines joined by one
  // blank each, trimmed. Empty for an index outside 0..Count()-1.
  std::string HeaderValueAt(int index) const;
  // HeaderValueAt(FindHeader(name)): empty when the header is absent.
  std::string HeaderValue(std::string_view name) const;
  // Replaces the first header of that name (with its continuation lines) by
  // name + Separator + value, folded; appends it when absent. An empty value
  // removes the header and its continuation lines; later duplicates stay.
  void SetHeader(std::string_view name, std::string_view value);
  // Deletes the continuation lines directly after the line at the index.
  void RemoveContinuationLines(int index);
  // Cuts one complete header line into folded pieces: every piece after the
  // first starts with a blank. Pieces are right-trimmed.
  TStrings FoldHeaderLine(std::string_view line) const;
  // Replaces the line at the index by the folded pieces of line, which then
  // stand at index, index+1, ... in order.
  void PutFolded(std::string_view line, int index);
};

// Inserts breakText into text after a break character (or keeps a breakText
// already present) wherever the column passes maxColumn. Never cuts inside a
// double-quoted string, between the two bytes of a double-byte character, or
// in a run without any break character; the cut character ends its piece and
// white space after a cut moves to the next piece. The break text's first
// character is what signals an existing break.
std::string WrapHeaderText(std::string_view text, std::string_view breakText, std::string_view breakChars,
                           int maxColumn);

#pragma once
// The readable text of an HTML message, for a reader that shows plain text:
// no browser engine, nothing loaded (pictures, style sheets and remote
// content are simply left out).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The text of an HTML document (UTF-8) as lines (UTF-8): tags removed, the
// content of script, style, head and title elements and of comments left out,
// character references decoded (numeric ones and the usual named ones; an
// unknown name stays as written), white space collapsed as a browser does
// except inside pre. Block elements (p, div, br, li, tr, headings, ...) end a
// line; td and th are separated by a blank. Blanks at line ends and runs of
// empty lines are dropped. Never throws; malformed markup (an unclosed tag or
// comment) ends the text where it starts.
std::vector<std::string> HtmlToTextLines(std::string_view html);

// The conversion of HtmlToTextLines for an HTML text that comes in blocks:
// each Write appends the text of its block to out, a line feed ending each
// line (the lines not yet tidied: trailing blanks and runs of empty lines
// are still there). Whatever a block edge cuts (a tag, a comment, a script
// or style element, a character reference, a UTF-8 sequence) continues in
// the next block, so the blocks give the text the whole would. Each byte
// costs a bounded amount of work.
class THtmlTextStream {
public:
  THtmlTextStream();
  ~THtmlTextStream();
  THtmlTextStream(const THtmlTextStream&) = delete;
  THtmlTextStream& operator=(const THtmlTextStream&) = delete;

  void Write(std::string_view html, std::string& out);
  // The end of the HTML text.
  void Finish(std::string& out);

private:
  class TMachine;
  std::unique_ptr<TMachine> machine_;
};

// The character a reference "&name;", "&#n;" or "&#xh;" stands for, as UTF-8
// (reference holds the text between "&" and ";"); empty when it names none.
std::string CharacterReference(std::string_view reference);

#pragma once
// The readable text of an HTML message, for a reader that shows plain text:
// no browser engine, nothing loaded (pictures, style sheets and remote
// content are simply left out).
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

// The character a reference "&name;", "&#n;" or "&#xh;" stands for, as UTF-8
// (reference holds the text between "&" and ";"); empty when it names none.
std::string CharacterReference(std::string_view reference);

#pragma once
// The one rule for outside text bound for a terminal, and for the window too.
// Message texts come from strangers: an ESC sequence in a subject could clear
// the screen, move the cursor, plant an OSC 8 link or write the clipboard
// (OSC 52), and a bidi override can make a name read backwards. So every
// steering character (app/common/SteeringCharacters.h) is written as a
// visible escape:
//
//   C0 controls but tab, and line feed where lines are kept; DEL
//                                           -> \x1b, \x7f  (two hex digits)
//   C1 controls, bidi controls and marks, line and paragraph separators
//                                           -> \u009b, \u202e (four digits)
//   a byte that is not part of valid UTF-8  -> \xNN
//
// Applied last, after every charset conversion, so no encoding can smuggle
// a control through. JSON output does not use it: JSON carries the exact
// text, escaped as JSON requires.
#include <string>
#include <string_view>

enum TTerminalTextMode {
  ttLine,  // one line: a line feed is escaped too
  ttBody,  // several lines: line feeds stay
};

// The UTF-8 text with every steering character escaped (above).
std::string TerminalText(std::string_view utf8, TTerminalTextMode mode = ttLine);

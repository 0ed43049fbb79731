#pragma once
// The one rule for text bound for a terminal. Message texts come from
// strangers: an ESC sequence in a subject could clear the screen, move the
// cursor, plant an OSC 8 link or write the clipboard (OSC 52), and a bidi
// override can make a name read backwards. So every character that steers a
// terminal instead of showing is written as a visible escape:
//
//   C0 controls (U+0000-U+001F) but tab, and line feed where lines are kept
//   DEL (U+007F)                            -> \x1b, \x7f  (two hex digits)
//   C1 controls (U+0080-U+009F)
//   bidi embeddings, overrides and isolates
//   (U+202A-U+202E, U+2066-U+2069)          -> \u009b, \u202e (four digits)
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

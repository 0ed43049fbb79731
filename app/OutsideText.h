#pragma once
// Text from outside (a message's subject, sender, attachment names and text)
// as the window shows it: the command line's rule (app/common/TerminalText.h),
// so a bidi override or a control shows as a visible escape ("\u202e")
// instead of reordering or hiding what is around it.
#include <QString>
#include <string_view>

// One line (UTF-8): a line feed shows as "\x0a" too.
QString OutsideLine(std::string_view utf8);
// Several lines (UTF-8): line feeds stay, tabs stay.
QString OutsideLines(std::string_view utf8);

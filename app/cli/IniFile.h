#pragma once
// A small reader of INI files as the window's settings store writes them
// (QSettings' INI format): "[Section]" lines, "key=value" lines, ";" or "#"
// comments. Values may be double-quoted; inside quotes the escapes \" \\ \t
// \n \r are read. Keys are compared exactly, sections without regard to case.
#include <istream>
#include <map>
#include <string>
#include <string_view>

using TIniSection = std::map<std::string, std::string>;

// The keys and values of one section; empty when the section is absent.
// Never throws.
TIniSection ReadIniSection(std::istream& in, std::string_view section);

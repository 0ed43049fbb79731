#pragma once
// How a failure reads in the window's error box.
#include <QString>
#include <string_view>

// The application's title: the program file's name (without its folder) up
// to its first full stop, first letter in capitals, every letter after it in
// small letters ("mailreader" -> "Mailreader", "Project1.exe" -> "Project1").
QString ApplicationTitle(const QString& programPath);

// The text of the error box for an exception message: the message with a full
// stop appended when its last byte sorts after "." ("Not Connected" ->
// "Not Connected."; a server text ending in CR LF stays as it is). The bytes
// are read as UTF-8 when they are valid UTF-8, else in the fallback charset
// (Big5: a server's text may carry Big5).
QString ErrorBoxText(std::string_view message);

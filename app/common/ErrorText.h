#pragma once
// How a failure's message reads when a front end shows it (the window's error
// box, the command line's standard error).
#include <string>
#include <string_view>

// The message with a full stop appended when its last byte sorts after "."
// ("Not Connected" -> "Not Connected."; a server text ending in CR LF, or a
// message already ending in "." or "!", stays as it is). Bytes stay as they
// are (a server's text may carry Big5).
std::string WithFullStop(std::string_view message);

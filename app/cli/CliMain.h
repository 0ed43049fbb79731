#pragma once
// mailreader-cli as a function, so tests can run it in process.
//
// Exit status: 0 success; 1 when the server, the connection, a message or a
// file fails (the failure's message on err, with a full stop appended by the
// window's rule); 2 for wrong usage (bad options, no server, no password).
#include <ostream>
#include <string>
#include <vector>

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// args[0] is the program name. Never throws.
int RunMailreaderCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The line err gets for a failure's message: "mailreader-cli: " and the
// message with the full-stop rule, converted from Big5 to UTF-8, line ends
// at its end removed.
std::string FailureLine(const std::string& message);

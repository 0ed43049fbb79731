#pragma once
// JSON as mailreader-cli prints it: indented, one value per run, invalid
// UTF-8 replaced by U+FFFD rather than failing.
#include <ostream>

#include <nlohmann/json.hpp>

inline void WriteJson(std::ostream& out, const nlohmann::json& value) {
  out << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

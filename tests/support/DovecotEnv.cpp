/*
 * Turns $MAILREADER_DOVECOT_DIR/env into a DovecotEnv and rebuilds the mailbox user's messages
 * from test data in the form the server delivers them. DovecotMailboxMessages finds its directory
 * through MailboxUser, so it needs a DovecotEnv that Load has filled.
 */
#include "DovecotEnv.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/TestData.h"

namespace {

// Splits each line at its first '=', so a value may itself hold '='. Lines without one are
// skipped, keys are not trimmed, and a later duplicate wins. A missing file gives an empty map,
// which Load reports as a missing key.
std::map<std::string, std::string> ReadKeyValues(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Drops every CR and puts one before each LF, so "a\nb\r\n" becomes "a\r\nb\r\n"; a lone CR
// vanishes.
std::string WithCrLf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

}  // namespace

bool DovecotEnv::Load(DovecotEnv& env, std::string& why) {
  const char* dir = std::getenv("MAILREADER_DOVECOT_DIR");
  if (!dir) {
    why = "MAILREADER_DOVECOT_DIR is not set (run through ctest, which starts Dovecot)";
    return false;
  }
  auto values = ReadKeyValues(std::string(dir) + "/env");
  for (const char* key : {"POP3_HOST", "POP3_PORT", "MAILBOX_USER", "MAILBOX_PASSWORD", "EMPTY_USER"}) {
    // Only these five keys are required, and an empty value counts as absent.
    if (values[key].empty()) {
      why = std::string("no ") + key + " in " + dir + "/env (did scripts/test-dovecot start succeed?)";
      return false;
    }
  }
  env.Host = values["POP3_HOST"];
  // atoi gives 0 for an absent or non-numeric value, so optional keys leave ports and counts at 0.
  env.Port = std::atoi(values["POP3_PORT"].c_str());
  env.TlsPort = std::atoi(values["POP3S_PORT"].c_str());
  env.CACert = values["CA_CERT"];
  env.MailboxUser = values["MAILBOX_USER"];
  env.MailboxPassword = values["MAILBOX_PASSWORD"];
  env.MailboxMessages = std::atoi(values["MAILBOX_MESSAGES"].c_str());
  env.EmptyUser = values["EMPTY_USER"];
  env.EmptyPassword = values["EMPTY_PASSWORD"];
  env.LargeUser = values["LARGE_USER"];
  env.LargePassword = values["LARGE_PASSWORD"];
  env.LargeMessageFile = values["LARGE_MESSAGE"];
  env.LogFile = values["LOG_FILE"];
  env.SamplesUser = values["SAMPLES_USER"];
  env.SamplesPassword = values["SAMPLES_PASSWORD"];
  env.SamplesMessages = std::atoi(values["SAMPLES_MESSAGES"].c_str());
  return true;
}

std::vector<std::string> DovecotMailboxMessages(const DovecotEnv& env) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TestDataPath("dovecot/" + env.MailboxUser)))
    if (entry.path().extension() == ".eml") names.push_back(entry.path().filename().string());
  // directory_iterator order is unspecified, hence the sort by file name.
  std::sort(names.begin(), names.end());
  std::vector<std::string> messages;
  for (const std::string& name : names) messages.push_back(WithCrLf(ReadTestData("dovecot/" + env.MailboxUser + "/" + name)));
  return messages;
}

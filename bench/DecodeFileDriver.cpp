// mailreader-decode FILE DIR: the file rows of bench/compare. Reads a saved
// message through the same reader as `mailreader-cli extract` and writes every
// part into DIR: each attachment (as extract saves it) and each text part as
// text-N.txt with CR LF line ends, so that a message whose only part is text
// is checked too (a large text, which reception keeps in a file, is copied
// from there byte for byte). Exit status 1 with the error's text on failure.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/cli/MessageCommands.h"
#include "store/IdMessageFile.h"
#include "headers/IdClasses.h"
#include "message/IdMessage.h"

namespace {

void WriteTextParts(const TIdMessage& message, const std::string& dir) {
  for (int i = 0; i < message.Parts.Count(); ++i) {
    const auto* text = dynamic_cast<const TIdText*>(&message.Parts[i]);
    if (text == nullptr) continue;
    const std::string path = dir + "/text-" + std::to_string(i + 1) + ".txt";
    if (!text->SavedFilePath.empty()) {
      // A large text lives in a file already, decoded, as received.
      std::filesystem::copy_file(text->SavedFilePath, path, std::filesystem::copy_options::overwrite_existing);
      continue;
    }
    TFileStream file(path, TFileStream::Mode::Create);
    for (const std::string& line : text->TextLines) {
      file.WriteText(line);
      file.WriteText("\r\n");
    }
    file.Flush();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mailreader-decode FILE DIR\n";
    return 2;
  }
  try {
    TIdMessage message;
    ReadMessageFile(argv[1], message);
    SaveAttachments(message, argv[2], false, std::cout);
    WriteTextParts(message, argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "mailreader-decode: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

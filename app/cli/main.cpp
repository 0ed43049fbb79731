// mailreader-cli: the mail reader without a window (see CliMain.h).
#include <iostream>
#include <unistd.h>

#include "app/cli/CliMain.h"
#include "app/cli/CliSignals.h"
#include "app/cli/OutputStream.h"

int main(int argc, char** argv) {
  InstallCliSignalHandlers();
  std::ios::sync_with_stdio(false);
  TFdStreamBuf stdoutBuffer(STDOUT_FILENO);
  std::ostream out(&stdoutBuffer);
  const int status = RunMailreaderCli(std::vector<std::string>(argv, argv + argc), out, std::cerr);
  // out writes through its own buffer on descriptor 1, not std::cout, so its pending bytes are
  // written before main returns.
  out.flush();
  return status;
}

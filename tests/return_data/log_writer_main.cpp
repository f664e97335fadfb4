// A stand-in for a host process: loads the log with the library, writes one
// line, optionally deletes the log file, and ends, so the test can see what
// the library leaves behind at unload.

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "return_data/records/diagnostic_log.h"

int main(int argc, char** argv) {
  tavinor::return_data::WriteLog("Regel met \xE2\x82\xAC en \xC3\xAB");  // euro sign and e with diaeresis
  if (argc > 1 && std::strcmp(argv[1], "delete") == 0) {
    std::filesystem::remove(tavinor::return_data::DefaultLogPath());
  }
  return 0;
}

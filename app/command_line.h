// The program's command line: only --help and --version; the game takes no other options.
#pragma once

#include <string>

namespace brumvik {

struct CommandLine {
  enum Action { kRun, kHelp, kVersion, kBadUsage } action = kRun;
  std::string text;  // what to print: the help, the version, or the complaint (to stderr)
  int exit_status = 0;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace brumvik

// The program's command line: --help, --version and --replay FILE; the game takes no others.
#pragma once

#include <string>

#include "core/settings.h"

namespace brumvik {

struct CommandLine {
  enum Action { kRun, kReplay, kHelp, kVersion, kBadUsage } action = kRun;
  std::string text;  // what to print: the help, the version, or the complaint (to stderr);
                     // for kReplay the replay's file
  int exit_status = 0;
};

// The help speaks `language` (main gives the system's).
CommandLine ParseCommandLine(int argc, const char* const* argv,
                             Language language = Language::kEnglish);

}  // namespace brumvik

// Where the game's own files are found at run time: beside the program, in the layout an
// install gives (PREFIX/bin/brumvik reads PREFIX/share/brumvik). The build tree mirrors that
// layout (BUILD/bin/brumvik, BUILD/share/brumvik), so no path is built into the program.
#pragma once

#include <string>

#include "platform/status.h"

namespace platform {

// The folder of the game's files for a program at `program_path`: its folder's
// ../share/brumvik when that holds scene.txt; empty otherwise.
std::string DataDirFor(const std::string& program_path);

// The same for the running program (/proc/self/exe; on Windows GetModuleFileNameW, in UTF-8);
// a failure naming the folder looked in when there is none.
Result<std::string> GameDataDir();

}  // namespace platform

// Where the player's messages go. On Linux, standard output and standard error as they are. A
// Windows program with a window has no console of its own: started from a console (cmd.exe,
// PowerShell) it writes to that one, so --help and --version answer there as on Linux; started
// from the Start menu or Explorer nobody would read its messages, so one that stops the game is
// shown in a message box as well.
#pragma once

#include <string_view>

namespace platform {

// Gives standard output and standard error to the console the program was started from, where
// they lead nowhere (Windows only; elsewhere it does nothing). Call it first thing.
void UseStartingConsole();

// Report(message) for a failure that ends the game, and on Windows, where no one can read
// standard error, the same line in a message box.
void ReportFailure(std::string_view message);

}  // namespace platform

// The server's log: one line on standard error for each thing an operator may want to know
// (each job's verdict, each hide), prefixed with the time and the program's name.
#pragma once

#include <string>

namespace brumvik::board {

void Log(const std::string& line);

}  // namespace brumvik::board

// The records screen and the file the table is kept in.
#pragma once

#include <string>

namespace brumvik {

// The file the table is kept in; empty: the player's own (platform::Store::DefaultPath). Tests
// and scripted runs point it elsewhere.
extern std::string RecordsStorePath;

// The screen's entry steps and key block, for the table of screens.
void EnterRecords();
void RecordsKeyPress(char16_t Key);

}  // namespace brumvik

// The records screen and the file the table is kept in.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/state/records.h"
#include "platform/scene.h"
#include "platform/status.h"

namespace brumvik {

// The file the table is kept in; empty: the player's own (platform::Store::DefaultPath). Tests
// and scripted runs point it elsewhere.
extern std::string RecordsStorePath;
// RecordsStorePath, or the player's own file when it is empty.
std::string RecordsFile();

// Writes these places (0..8) of the table into that file, for a game that is to start from a
// table of its own (a replay starts from the one it was recorded with).
platform::Status PresetRecords(const std::vector<std::pair<int, TRecordItem>>& places);

// The screen's entry steps and key block, for the table of screens.
void EnterRecords();
// Each frame: the line under the table about the world table, as it stands now.
void ProceedRecords();
void RecordsKeyPress(char16_t Key);
// What a pointer acts on: the whole screen, back to the title.
int RecordsTarget(platform::Vec2 at);

}  // namespace brumvik

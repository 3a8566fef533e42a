// The car selection: its entry steps and key blocks.
#pragma once

namespace brumvik {

// The screen's entry steps and key blocks, for the table of screens.
void EnterSelect();
void SelectKeyDown(int Key);
void SelectKeyPress(char16_t Key);

}  // namespace brumvik

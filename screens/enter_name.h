// The name entry of a new record holder: its entry steps and key blocks.
#pragma once

namespace brumvik {

// The screen's entry steps and key blocks, for the table of screens.
void EnterEnterName();
void EnterNameKeyDown(int Key);
void EnterNameKeyPress(char16_t Key);
void EnterNameKeyUp(int Key);

}  // namespace brumvik

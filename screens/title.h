// The title menu: its entry steps and key blocks.
#pragma once

namespace brumvik {

// The screen's entry steps and key blocks, for the table of screens.
void EnterTitle();
void TitleKeyDown(int Key);
void TitleKeyPress(char16_t Key);
void TitleKeyUp(int Key);

}  // namespace brumvik

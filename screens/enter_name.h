// The name entry of a new record holder: its entry steps and key blocks.
#pragma once

#include "platform/scene.h"

namespace brumvik {

// The screen's entry steps and key blocks, for the table of screens.
void EnterEnterName();
void EnterNameKeyDown(int Key);
void EnterNameKeyPress(char16_t Key);
void EnterNameKeyUp(int Key);
// What a pointer acts on: the alphabet's cells, numbered as the frame walks them (row by row,
// nine to a row; 33 is delete, 34 done).
int EnterNameTarget(platform::Vec2 at);
void EnterNameChoose(int target);

}  // namespace brumvik

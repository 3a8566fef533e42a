// The car selection: its entry steps and key blocks.
#pragma once

#include "platform/scene.h"

namespace brumvik {

// The screen's entry steps and key blocks, for the table of screens.
void EnterSelect();
void SelectKeyDown(int Key);
void SelectKeyPress(char16_t Key);
// What a pointer acts on: the two cars.
int SelectTarget(platform::Vec2 at);
void SelectChoose(int target);

}  // namespace brumvik

// The title menu: its entry steps and key blocks.
#pragma once

#include "platform/scene.h"

namespace brumvik {

// The screen's entry steps and key blocks, for the table of screens.
void EnterTitle();
void TitleKeyDown(int Key);
void TitleKeyPress(char16_t Key);
void TitleKeyUp(int Key);
// What a pointer acts on: the three menu items and the settings button.
int TitleTarget(platform::Vec2 at);
void TitleChoose(int target);

}  // namespace brumvik

// The question whether to ride with or without rocks: its entry steps and key blocks.
#pragma once

#include "platform/scene.h"

namespace brumvik {

// The screen's entry steps and key blocks, for the table of screens. No key lock here.
void EnterAsk();
void AskKeyDown(int Key);
void AskKeyPress(char16_t Key);
// What a pointer acts on: the two answers.
int AskTarget(platform::Vec2 at);
void AskChoose(int target);

}  // namespace brumvik

// The settings panel, opened from the title: the volumes, the race's keys, fullscreen at start,
// the language and whether records go to the world table; its entry steps and key blocks.
#pragma once

#include "platform/scene.h"

namespace brumvik {

// Opens the panel over the title's sky.
void OpenSettings();

// The screen's entry steps and key blocks, for the table of screens. The panel acts on key-down
// alone, so a key chosen for a control is never also read as a character.
void EnterSettings();
// Each frame: shows settings changed by other means than the panel's own (a script's).
void ProceedSettings();
void SettingsKeyDown(int Key);
// What a pointer acts on: each shown row, and the "<" and ">" beside a value that steps.
int SettingsTarget(platform::Vec2 at);
void SettingsChoose(int target);

}  // namespace brumvik

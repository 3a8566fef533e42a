// What the race gives the rest of the game: its screen's entry steps and key blocks for the
// table of screens, the held controls the frame loop polls, and the race's own helpers.
#pragma once

#include <string>

#include "platform/host.h"
#include "platform/scene.h"

namespace brumvik {

// The race screen's entry steps and key blocks (setup.cpp and race_keys.cpp).
void EnterPlay();
void PlayKeyDown(int Key);
void PlayKeyPress(char16_t Key);
// What a pointer acts on in the race: the pause menu's two items while paused, and the whole
// screen where the race waits for a key (after a crash, once the prompt shows; after a won
// level, once the car has left).
int PlayTarget(platform::Vec2 at);
void PlayChoose(int target);
// Once a touch was seen, a finger on the thumb button "faster" or "brake" holds it as Right or
// Left does, for as long as it stays on the button; one put down on the pause button pauses as
// Esc does. Any other finger put down while driving holds the jump until it goes up, as the
// jump key does.
void PlayFinger(const platform::PointerEvent& event);
// The held race controls, once a frame while driving: jump, forward, drift back, brake
// (driver.cpp).
void PollRaceControls();

// Dresses the car as car CarNum (0 green, 1 orange) and sizes it and its wheels (car.cpp).
void SetCar(int CarNum);
// A bonus life: 1000 points and, below three lives, a life (bonuses.cpp).
void AddLife();
// Takes every bonus off the road without touching the pacing: the race is being left.
void RemoveAllBonuses();

// The heads-up display's lines (hud.cpp). Writes a number into a text line without allocating.
void SetDecimal(std::string& text, int value);
// Writes Game.Score into the score line.
void ShowScore();
// Once a touch was seen: the thumb buttons while driving or driving in, the pause button while
// driving; hidden otherwise.
void ShowTouchControls();

}  // namespace brumvik

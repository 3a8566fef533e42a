// Build-time tuning of the game and the key codes it tests.
#pragma once

#include "platform/keys.h"

namespace brumvik {

inline constexpr bool MAXIMIZEIT = true;         // maximise the window at start-up
inline constexpr bool ZASTAVKA = true;           // show the studio splash before the title
inline constexpr bool SRAZUENTERNAME = false;    // test start: straight to the name entry
inline constexpr bool VISUALCOLLISIONS = false;  // draw the collision circles
inline constexpr int MAXLIFES = 3;
inline constexpr float STARTSPEED = 600.0f;     // road speed of level 1, pixels per second
inline constexpr float JUMPSTARTX = -5.5f;      // jump parameter at take-off
inline constexpr float JUMPMULCONST = 9.0f;     // jump height per 966 pixels of screen height
inline constexpr float JUMPSPEEDCONST = 10.0f;  // jump parameter units per second
inline constexpr float FORWARDSPEED = 200.0f;   // the car's shift on screen, pixels per second
inline constexpr float DISTTOPASS = 65000.0f;   // length of level 1 in pixels of road
inline constexpr float LEVSPEEDMUL = 1.15f;     // per level: longer and faster

inline constexpr int VK_LBUTTON = platform::vk::kLeftButton;
inline constexpr int VK_RBUTTON = platform::vk::kRightButton;
inline constexpr int VK_ESCAPE = platform::vk::kEscape;
inline constexpr int VK_SPACE = platform::vk::kSpace;
inline constexpr int VK_LEFT = platform::vk::kLeft;
inline constexpr int VK_UP = platform::vk::kUp;
inline constexpr int VK_RIGHT = platform::vk::kRight;
inline constexpr int VK_DOWN = platform::vk::kDown;

}  // namespace brumvik

// Keyboard codes. The game speaks Windows-style virtual-key codes (arrows 0x25..0x28, Esc 0x1B,
// Space 0x20, letters 'A'..'Z', digits '0'..'9', mouse buttons 0x01 and 0x02), so key codes are
// the same on every platform and in input scripts. Letters follow the key's position (the US
// layout), whatever layout types the characters.
#pragma once

#include <string>
#include <string_view>

namespace platform {

namespace vk {
constexpr int kLeftButton = 0x01, kRightButton = 0x02, kBack = 0x08, kTab = 0x09, kReturn = 0x0D,
              kShift = 0x10, kControl = 0x11, kMenu = 0x12, kEscape = 0x1B, kSpace = 0x20,
              kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
// Held by a gamepad alone, for the race's controls, which keep their roles whatever keys the
// player gives the keyboard's: A (jump) and the triggers (faster, brake). Windows's own codes.
constexpr int kPadA = 0xC3, kPadRightTrigger = 0xC7, kPadLeftTrigger = 0xC8;
}  // namespace vk

// The virtual-key code of an SDL scancode. Every key gives a code, so "press any key" hears them
// all: one Windows has no code for gives 0xFF, as on Windows. The keypad's digit keys and its
// decimal point give the navigation codes (Home, Up, PageUp, ..., Insert, Delete, and Clear for
// 5) when NumLock is off. 0 only for SDL_SCANCODE_UNKNOWN and numbers outside SDL's range.
int VirtualKeyFromScancode(int sdl_scancode, bool num_lock = true);

// The character a key produces by itself that SDL's text input does not report
// (Enter 0x0D, Esc 0x1B, Backspace 0x08, Tab 0x09), or 0.
char16_t ControlCharOfKey(int virtual_key);

// Names used by input scripts: "Left", "Enter", "Esc", "Space", "A", "1", "F1".."F24",
// "NumPad0", "LButton", ... (case-insensitive) or a number such as 0x25. Returns 0 when unknown.
int VirtualKeyFromName(std::string_view name);

// The name a script knows the code by ("Enter", "Left", "A", "F5", "LButton"), or "0xNN" for a
// code without one; VirtualKeyFromName reads it back.
std::string NameOfVirtualKey(int virtual_key);

}  // namespace platform

/*
 * Checks the lookups that turn keyboard input into Windows virtual-key codes, from SDL scancodes
 * with the NumLock state or from names, and the one from a code to its control character. Tables
 * pin down single keys, and two sweeps over the scancode range cover the keys the tables leave
 * out. In each lookup 0 means no result, while a scancode that Windows has no code for gives 0xFF,
 * so the two must stay distinct.
 */
#include "platform/keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Keys, ScancodesBecomeVirtualKeys) {
  const struct {
    SDL_Scancode scancode;
    // Chooses between the two readings of a keypad digit: KP_1 is 0x61 with NumLock on and 0x23
    // (End) with it off.
    bool num_lock;
    int vk;
  } cases[] = {
      {SDL_SCANCODE_LEFT, true, 0x25},
      {SDL_SCANCODE_UP, true, 0x26},
      {SDL_SCANCODE_RIGHT, false, 0x27},
      {SDL_SCANCODE_DOWN, true, 0x28},
      {SDL_SCANCODE_ESCAPE, true, 0x1B},
      {SDL_SCANCODE_AC_BACK, true, 0x1B},  // a phone's back gesture
      {SDL_SCANCODE_SPACE, true, 0x20},
      {SDL_SCANCODE_RETURN, true, 0x0D},
      {SDL_SCANCODE_KP_ENTER, true, 0x0D},
      {SDL_SCANCODE_KP_ENTER, false, 0x0D},
      {SDL_SCANCODE_BACKSPACE, true, 0x08},
      {SDL_SCANCODE_TAB, true, 0x09},
      {SDL_SCANCODE_LSHIFT, true, 0x10},
      {SDL_SCANCODE_RSHIFT, true, 0x10},
      {SDL_SCANCODE_LCTRL, true, 0x11},
      {SDL_SCANCODE_RALT, true, 0x12},
      {SDL_SCANCODE_A, true, 'A'},
      {SDL_SCANCODE_Z, false, 'Z'},
      {SDL_SCANCODE_1, true, '1'},
      {SDL_SCANCODE_0, false, '0'},
      {SDL_SCANCODE_F1, true, 0x70},
      {SDL_SCANCODE_F12, true, 0x7B},
      {SDL_SCANCODE_F13, true, 0x7C},
      {SDL_SCANCODE_F24, true, 0x87},
      {SDL_SCANCODE_SEMICOLON, true, 0xBA},
      {SDL_SCANCODE_NONUSBACKSLASH, true, 0xE2},
      {SDL_SCANCODE_APPLICATION, true, 0x5D},
      {SDL_SCANCODE_MENU, true, 0x5D},
      {SDL_SCANCODE_KP_EQUALS, true, 0x92},
      {SDL_SCANCODE_NUMLOCKCLEAR, false, 0x90},
      // The keypad with NumLock on: digits and the decimal point.
      {SDL_SCANCODE_KP_0, true, 0x60},
      {SDL_SCANCODE_KP_1, true, 0x61},
      {SDL_SCANCODE_KP_5, true, 0x65},
      {SDL_SCANCODE_KP_9, true, 0x69},
      {SDL_SCANCODE_KP_PERIOD, true, 0x6E},
      // With NumLock off: navigation.
      {SDL_SCANCODE_KP_8, false, 0x26},
      {SDL_SCANCODE_KP_4, false, 0x25},
      {SDL_SCANCODE_KP_6, false, 0x27},
      {SDL_SCANCODE_KP_2, false, 0x28},
      {SDL_SCANCODE_KP_7, false, 0x24},
      {SDL_SCANCODE_KP_9, false, 0x21},
      {SDL_SCANCODE_KP_1, false, 0x23},
      {SDL_SCANCODE_KP_3, false, 0x22},
      {SDL_SCANCODE_KP_0, false, 0x2D},
      {SDL_SCANCODE_KP_PERIOD, false, 0x2E},
      {SDL_SCANCODE_KP_5, false, 0x0C},
      // The keypad's operators do not depend on NumLock.
      {SDL_SCANCODE_KP_PLUS, false, 0x6B},
      {SDL_SCANCODE_KP_DIVIDE, false, 0x6F},
      // Keys Windows has no code for.
      {SDL_SCANCODE_POWER, true, 0xFF},
      {SDL_SCANCODE_KP_HEXADECIMAL, true, 0xFF},
      {SDL_SCANCODE_UNKNOWN, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualKeyFromScancode(c.scancode, c.num_lock), c.vk)
        << SDL_GetScancodeName(c.scancode) << (c.num_lock ? " with" : " without") << " NumLock";
  }
}

// "Press any key" only hears keys that give a code: every scancode SDL can report gives one,
// either way NumLock is, and it fits the byte the held-key state keeps.
TEST(Keys, EveryPhysicalKeyGivesACode) {
  // Starts one past SDL_SCANCODE_UNKNOWN, which is no key and must give 0.
  for (int sc = SDL_SCANCODE_UNKNOWN + 1; sc < SDL_NUM_SCANCODES; ++sc) {
    for (const bool num_lock : {true, false}) {
      const int vk = VirtualKeyFromScancode(sc, num_lock);
      EXPECT_GT(vk, 0x02) << sc << " is no mouse button";
      EXPECT_LE(vk, 0xFF) << sc;
    }
  }
  // The parameter takes plain numbers, so values just outside SDL's range can be passed; at both
  // ends they must give 0.
  EXPECT_EQ(VirtualKeyFromScancode(-1), 0);
  EXPECT_EQ(VirtualKeyFromScancode(SDL_NUM_SCANCODES), 0);
}

// NumLock changes the keypad's digits and decimal point and nothing else.
TEST(Keys, NumLockChangesOnlyTheKeypadDigits) {
  for (int sc = SDL_SCANCODE_UNKNOWN + 1; sc < SDL_NUM_SCANCODES; ++sc) {
    // SDL numbers the keypad digits 1 to 9 and then 0, so the range runs from KP_1 up to KP_0;
    // from KP_0 to KP_9 it would be empty.
    const bool keypad_digit =
        (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
    // Fails both when a keypad digit ignores NumLock and when another key reacts to it: KP_5 must
    // differ (0x65 and 0x0C), KP_PLUS must not.
    EXPECT_EQ(VirtualKeyFromScancode(sc, true) != VirtualKeyFromScancode(sc, false), keypad_digit)
        << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
  }
}

TEST(Keys, ControlCharacters) {
  EXPECT_EQ(ControlCharOfKey(0x0D), u'\r');
  EXPECT_EQ(ControlCharOfKey(0x1B), u'\x1b');
  EXPECT_EQ(ControlCharOfKey(0x08), u'\b');
  EXPECT_EQ(ControlCharOfKey(0x09), u'\t');
  // Space and letters arrive as typed text, not from the key.
  EXPECT_EQ(ControlCharOfKey(0x20), 0);
  EXPECT_EQ(ControlCharOfKey('A'), 0);
  // 0x25 is the Left key, though the same number is '%' as a character: a key code must not pass
  // through as text.
  EXPECT_EQ(ControlCharOfKey(0x25), 0);
}

TEST(Keys, ScriptNames) {
  const struct {
    const char* name;
    // 0 marks a refused name, so hex codes run from 0x1 to 0xFF. Function keys count up from F1 at
    // 0x70: F5 is 0x70 + 4 = 0x74, and F24 at 0x87 is the last. Letter case does not matter.
    int vk;
  } cases[] = {
      {"Left", 0x25},  {"right", 0x27},   {"UP", 0x26},      {"Down", 0x28},
      {"Esc", 0x1B},   {"escape", 0x1B},  {"Enter", 0x0D},   {"Return", 0x0D},
      {"Space", 0x20}, {"LButton", 0x01}, {"RButton", 0x02}, {"a", 'A'},
      {"1", '1'},      {"F5", 0x74},      {"F13", 0x7C},     {"f24", 0x87},
      {"F25", 0},      {"F0", 0},         {"NumPad0", 0x60}, {"numpad9", 0x69},
      {"Apps", 0x5D},  {"OEM102", 0xE2},  {"Clear", 0x0C},   {"PrintScreen", 0x2C},
      {";", 0xBA},     {"0x25", 0x25},    {"0xFF", 0xFF},    {"0x100", 0},
      {"0x0", 0},      {"Nope", 0},       {"", 0},           {"0x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromName(c.name), c.vk) << c.name;
}

}  // namespace
}  // namespace platform

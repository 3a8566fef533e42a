#include "platform/keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Keys, ScancodesBecomeVirtualKeys) {
  const struct {
    SDL_Scancode scancode;
    int vk;
  } cases[] = {
      {SDL_SCANCODE_LEFT, 0x25},   {SDL_SCANCODE_UP, 0x26},        {SDL_SCANCODE_RIGHT, 0x27},
      {SDL_SCANCODE_DOWN, 0x28},   {SDL_SCANCODE_ESCAPE, 0x1B},    {SDL_SCANCODE_SPACE, 0x20},
      {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_KP_ENTER, 0x0D},  {SDL_SCANCODE_BACKSPACE, 0x08},
      {SDL_SCANCODE_TAB, 0x09},    {SDL_SCANCODE_LSHIFT, 0x10},    {SDL_SCANCODE_RSHIFT, 0x10},
      {SDL_SCANCODE_LCTRL, 0x11},  {SDL_SCANCODE_RALT, 0x12},      {SDL_SCANCODE_A, 'A'},
      {SDL_SCANCODE_Z, 'Z'},       {SDL_SCANCODE_1, '1'},          {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_F1, 0x70},     {SDL_SCANCODE_F12, 0x7B},       {SDL_SCANCODE_KP_0, 0x60},
      {SDL_SCANCODE_KP_9, 0x69},   {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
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
  EXPECT_EQ(ControlCharOfKey(0x25), 0);
}

TEST(Keys, ScriptNames) {
  const struct {
    const char* name;
    int vk;
  } cases[] = {
      {"Left", 0x25},  {"right", 0x27}, {"UP", 0x26},      {"Down", 0x28},    {"Esc", 0x1B},
      {"Enter", 0x0D}, {"Space", 0x20}, {"LButton", 0x01}, {"RButton", 0x02}, {"a", 'A'},
      {"1", '1'},      {"F5", 0x74},    {"0x25", 0x25},    {"F13", 0},        {"Nope", 0},
      {"", 0},         {"0x", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromName(c.name), c.vk) << c.name;
}

}  // namespace
}  // namespace platform

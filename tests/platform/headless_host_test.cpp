// The headless host delivers keys and frames to the game exactly as the desktop window does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/scene.h"
#include "tests/platform/recorder.h"

namespace platform {
namespace {

TEST(HeadlessHost, KeysArriveAsFromTheWindow) {
  const struct {
    int key;
    bool shift;
    std::vector<std::string> expected;
  } cases[] = {
      // Control keys: key-down, then their control character.
      {vk::kReturn, false, {Down(0x0D), Char(u'\r')}},
      {vk::kEscape, false, {Down(0x1B), Char(0x1B)}},
      {vk::kBack, false, {Down(0x08), Char(0x08)}},
      {vk::kTab, false, {Down(0x09), Char(u'\t')}},
      // Typing keys: key-down, then what text input would report.
      {vk::kSpace, false, {Down(0x20), Char(u' ')}},
      {'1', false, {Down('1'), Char(u'1')}},
      {'1', true, {Down('1'), Char(u'!')}},
      {'A', false, {Down('A'), Char(u'a')}},
      {'A', true, {Down('A'), Char(u'A')}},
      {0x63, false, {Down(0x63), Char(u'3')}},  // keypad 3
      {0xBD, true, {Down(0xBD), Char(u'_')}},
      // Keys that type nothing: the key-down alone.
      {vk::kLeft, false, {Down(0x25)}},
      {vk::kUp, true, {Down(0x26)}},
      {0x70, false, {Down(0x70)}},  // F1
      // Mouse buttons are held for polling but send no key event.
      {vk::kLeftButton, false, {}},
      {vk::kRightButton, false, {}},
  };
  for (const auto& c : cases) {
    HeadlessHost host(1024, 768, 1024, 768);
    Recorder game;
    host.Attach(&game);
    if (c.shift) host.held.set(vk::kShift);
    host.KeyDown(c.key);
    EXPECT_EQ(game.log, c.expected) << "key " << c.key << (c.shift ? " with Shift" : "");
    EXPECT_TRUE(host.IsKeyDown(c.key)) << c.key;
  }
}

TEST(HeadlessHost, ReleasesCharactersAndFramesInOrder) {
  HeadlessHost host(1024, 768, 1024, 768);
  Recorder game;
  host.Attach(&game);
  host.KeyDown(vk::kRight);
  host.Frame(0.016);
  host.KeyUp(vk::kRight);
  host.KeyUp(vk::kLeftButton);  // a mouse button sends no key-up either
  host.Char(u'й');
  EXPECT_EQ(game.log,
            (std::vector<std::string>{Down(0x27), "frame 0.016000", "up 39", Char(u'й')}));
  EXPECT_FALSE(host.IsKeyDown(vk::kRight));
}

}  // namespace
}  // namespace platform

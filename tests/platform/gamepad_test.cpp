// Gamepads reach the game as keys: driven with SDL's virtual joystick, no pad needed.
#include "platform/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/platform/recorder.h"

namespace platform {
namespace {

// Fixture that plugs a virtual controller into SDL and records what the pads send on. A test sets
// a button or axis, Pump carries the resulting SDL events through pads_ into client_, and the
// returned log holds just what that one change caused.
class GamepadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full set of axes and buttons, SDL's controller enumerators can be used directly as
    // the raw indices that Button and Axis set.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index_, 0) << SDL_GetError();
    stick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(stick_, nullptr);
    Pump();  // the pad is plugged in
    ASSERT_EQ(pads_.Count(), 1);
    // Plugging in sends no key, so each test starts from an empty log.
    ASSERT_TRUE(client_.Take().empty());
  }
  void TearDown() override {
    // Null when SetUp failed before opening the stick, since TearDown still runs then, or when the
    // test closed it itself.
    if (stick_) SDL_JoystickClose(stick_);
    SDL_JoystickDetachVirtual(index_);
    // Hands the removal event to pads_ while the joystick subsystem is still up.
    Pump();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  // Lets SDL see the virtual pad's state and hands every event to the pads.
  void Pump() {
    // Virtual button and axis values take effect only at an update, so without this the events
    // would lag behind the change.
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads_.Handle(e, &client_);
  }
  std::vector<std::string> Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(stick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    Pump();
    return client_.Take();
  }
  std::vector<std::string> Axis(SDL_GameControllerAxis axis, int value) {
    SDL_JoystickSetVirtualAxis(stick_, axis, static_cast<Sint16>(value));
    Pump();
    return client_.Take();
  }

  Gamepads pads_;
  Recorder client_;
  int index_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(GamepadTest, ButtonsAreKeys) {
  const struct {
    SDL_GameControllerButton button;
    Log down, up;
    int held;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {Down(vk::kReturn), Char('\r')}, {Up(vk::kReturn)}, vk::kPadA},
      {SDL_CONTROLLER_BUTTON_B, {Down(vk::kEscape), Char(0x1B)}, {Up(vk::kEscape)}, vk::kEscape},
      {SDL_CONTROLLER_BUTTON_START,
       {Down(vk::kEscape), Char(0x1B)},
       {Up(vk::kEscape)},
       vk::kEscape},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {Down(vk::kUp)}, {Up(vk::kUp)}, vk::kUp},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {Down(vk::kLeft)}, {Up(vk::kLeft)}, vk::kLeft},
      {SDL_CONTROLLER_BUTTON_BACK, {Down(0x71)}, {Up(0x71)}, 0x71},  // F2: the settings
      {SDL_CONTROLLER_BUTTON_X, {}, {}, 0},                          // means nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Button(c.button, true), c.down) << c.button;
    // The X row has key 0, so this same check expects nothing held for it.
    EXPECT_EQ(pads_.IsHeld(c.held), c.held != 0) << c.button;
    EXPECT_EQ(Button(c.button, false), c.up) << c.button;
    EXPECT_FALSE(pads_.IsHeld(c.held)) << c.button;
  }
  // A is Enter for the menus and, held, the jump.
  Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(pads_.IsHeld(vk::kReturn));
  EXPECT_TRUE(pads_.IsHeld(vk::kPadA));
  EXPECT_FALSE(pads_.IsHeld(vk::kSpace)) << "Space is the keyboard's, whatever it means now";
}

TEST_F(GamepadTest, StickAndTriggersWithAMarginAndOneKeyForTwoControls) {
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTY, -8000), Log{}) << "a touch is not a push";
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTY, -30000), Log{Down(vk::kUp)});
  // Letting go needs a smaller deflection than 12000, while the push above came somewhere between
  // 8000 and 30000.
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTY, -12000), Log{}) << "easing off a little keeps it";
  // The d-pad the same way: still one key, let go only when both are.
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true), Log{});
  // The stick is centred but the d-pad still holds Up, so no key-up is sent yet.
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTY, 0), Log{});
  EXPECT_TRUE(pads_.IsHeld(vk::kUp));
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false), Log{Up(vk::kUp)});
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), Log{Down(vk::kRight)});
  // One jump across the centre gives both changes, and the old direction is released before the
  // new one is pressed.
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768), (Log{Up(vk::kRight), Down(vk::kLeft)}));
  // Centred before the triggers are tried: they share Left and Right with the stick, and a key
  // already held would log no new key-down.
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_LEFTX, 0), Log{Up(vk::kLeft)});
  // Triggers: right drives faster, left brakes.
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), Log{Down(vk::kRight)});
  EXPECT_TRUE(pads_.IsHeld(vk::kRight));
  EXPECT_TRUE(pads_.IsHeld(vk::kPadRightTrigger));
  // The right trigger is still pulled, so Left and Right are held together here.
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767), Log{Down(vk::kLeft)});
  EXPECT_TRUE(pads_.IsHeld(vk::kPadLeftTrigger));
  // A raw trigger axis spans the whole signed range, so released is -32768, not the 0 that centres
  // a stick.
  EXPECT_EQ(Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768), Log{Up(vk::kRight)});
  EXPECT_FALSE(pads_.IsHeld(vk::kPadRightTrigger));
}

TEST_F(GamepadTest, HeldKeysRepeatAsAKeyboardsDo) {
  EXPECT_EQ(Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), Log{Down(vk::kDown)});
  Button(SDL_CONTROLLER_BUTTON_A, true);
  client_.Take();
  // Button passes no time, so the first Tick after a press sends nothing and starts the delay: the
  // first repeat is due at t + kRepeatDelayMs.
  const uint32_t t = 10000;  // the first frame that sees them
  const struct {
    uint32_t at;
    Log sent;
  } ticks[] = {
      {t, {}},
      {t + Gamepads::kRepeatDelayMs - 1, {}},
      {t + Gamepads::kRepeatDelayMs, {Down(vk::kDown), Down(vk::kReturn), Char('\r')}},
      {t + Gamepads::kRepeatDelayMs + Gamepads::kRepeatEveryMs - 1, {}},
      {t + Gamepads::kRepeatDelayMs + Gamepads::kRepeatEveryMs,
       {Down(vk::kDown), Down(vk::kReturn), Char('\r')}},
      {t + 5000, {Down(vk::kDown), Down(vk::kReturn), Char('\r')}},  // a long frame: once
      {t + 5001, {}},
  };
  // The jump to t + 5000 skips many intervals yet sends one repeat, and t + 5001 sends none:
  // missed repeats are not made up.
  for (const auto& tick : ticks) {
    pads_.Tick(tick.at, &client_);
    EXPECT_EQ(client_.Take(), tick.sent) << tick.at - t;
  }
  // Let go, nothing repeats; pressed again, the delay starts over.
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  pads_.Tick(t + 6000, &client_);
  EXPECT_EQ(client_.Take(), Log{});
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  client_.Take();
  // Starts the new delay at t + 7000, so the next Tick, one millisecond short of it, must still be
  // silent.
  pads_.Tick(t + 7000, &client_);
  pads_.Tick(t + 7000 + Gamepads::kRepeatDelayMs - 1, &client_);
  EXPECT_EQ(client_.Take(), Log{});
}

TEST_F(GamepadTest, UnpluggedLetsGoOfEverything) {
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  SDL_JoystickClose(stick_);
  // Keeps TearDown from closing the stick a second time.
  stick_ = nullptr;
  SDL_JoystickDetachVirtual(index_);
  Pump();
  // Taken once, as Take empties the log; the searches below accept the releases in either order.
  const Log log = client_.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), Up(vk::kReturn)), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), Up(vk::kLeft)), log.end());
  EXPECT_FALSE(pads_.IsHeld(vk::kPadA));
  EXPECT_FALSE(pads_.IsHeld(vk::kLeft));
  EXPECT_EQ(pads_.Count(), 0);
}

}  // namespace
}  // namespace platform

// The race by touch: the thumb buttons "faster" and "brake" held as Right and Left, fingers that
// jump beside them, the pause button, the back gesture, and what shows only once a finger has
// touched the screen.
#include <SDL_scancode.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "race/race.h"
#include "tests/race/race_fixture.h"

using namespace brumvik;
using platform::PointerEvent;

namespace race_test {
namespace {

// A phone held sideways.
class Touch : public Race {
 protected:
  Touch() : Race(844, 390) {}

  enum Where { kFaster, kBrake, kRoad, kPause };
  platform::Vec2 At(Where where) {
    switch (where) {
      case kFaster:
        return f().TouchFaster->position;
      case kBrake:
        return f().TouchBrake->position;
      case kPause:
        return f().TouchPause->position;
      case kRoad:
        break;
    }
    return {W() / 2, H() / 2};
  }
  bool Finger(PointerEvent::Kind kind, int finger, platform::Vec2 at = {}) {
    return g_.host().Pointer({kind, finger, static_cast<int>(at.x), static_cast<int>(at.y)});
  }
  void Down(int finger, Where where) {
    ASSERT_TRUE(Finger(PointerEvent::kFingerDown, finger, At(where)));
  }
  void Move(int finger, Where where) {
    ASSERT_TRUE(Finger(PointerEvent::kFingerMove, finger, At(where)));
  }
  void Up(int finger) { ASSERT_TRUE(Finger(PointerEvent::kFingerUp, finger)); }
  void AllFingersUp() {
    for (int finger = 0; finger < PointerEvent::kFingers; ++finger)
      Finger(PointerEvent::kFingerUp, finger);  // refused for a finger that is up
  }
  bool Shown(const platform::Sprite* s) { return s->IsShown(); }
};

TEST_F(Touch, NothingShowsUntilAFingerTouches) {
  Start(0, false);
  EXPECT_FALSE(Game.TouchSeen);
  EXPECT_FALSE(Shown(f().TouchFaster));
  EXPECT_FALSE(Shown(f().TouchBrake));
  EXPECT_FALSE(Shown(f().TouchPause));
  // The mouse is no touch.
  ASSERT_TRUE(g_.host().Pointer({PointerEvent::kButtonDown, 0, 400, 200}));
  ASSERT_TRUE(g_.host().Pointer({PointerEvent::kButtonUp, 0, 400, 200}));
  g_.Frame(kFrame);
  EXPECT_FALSE(Game.TouchSeen);
  EXPECT_FALSE(Shown(f().TouchFaster));
  Down(0, kRoad);
  Up(0);
  EXPECT_TRUE(Game.TouchSeen);
  EXPECT_TRUE(Shown(f().TouchFaster));
  EXPECT_TRUE(Shown(f().TouchBrake));
  EXPECT_TRUE(Shown(f().TouchPause));
}

// The buttons sit in the corners, clear of the car at either of its homes (a crash brings it
// back a fifth of the way in), of the life icons, the score and the level bar.
TEST_F(Touch, ButtonsLieClearOfTheCarAndTheDisplay) {
  for (const auto& [width, height] : {std::pair{844, 390}, {1366, 768}, {1024, 768}}) {
    HeadlessGame g(width, height, 7);
    g.Frames(6, kFrame);
    Game.SetScene(g.form().ScenePlay);
    const TForm1& f = g.form();
    const auto box = [](const platform::Sprite& s) {
      return std::array{s.position.x - s.width / 2, s.position.y - s.height / 2,
                        s.position.x + s.width / 2, s.position.y + s.height / 2};
    };
    const auto apart = [&](const platform::Sprite& a, const std::array<float, 4>& b) {
      const auto r = box(a);
      return r[2] <= b[0] || b[2] <= r[0] || r[3] <= b[1] || b[3] <= r[1];
    };
    const platform::Sprite &car = *f.CarBody, &wheel = *f.RearWheel;
    const float bottom = wheel.position.y + wheel.height / 2;
    const float top = car.position.y - car.height / 2;
    const float home = Game.PlayObject.OriginXCoord, nearer_home = width / 5.0f;
    const std::array<float, 4> car_at_home{nearer_home - car.width / 2, top,
                                           home + DivTen + car.width / 2, bottom};
    // The score's line: its digits are about as high as the font's 43 pixels at its scale.
    const std::array<float, 4> score{0, 0, 0.1f * width, 1.2f * 43};
    for (const platform::Sprite* button : {f.TouchFaster, f.TouchBrake, f.TouchPause}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " + button->name());
      const auto r = box(*button);
      EXPECT_GE(r[0], 0);
      EXPECT_GE(r[1], 0);
      EXPECT_LE(r[2], width);
      EXPECT_LE(r[3], height);
      EXPECT_GE(button->width, 0.09f * height) << "big enough for a thumb";
      EXPECT_TRUE(apart(*button, car_at_home));
      EXPECT_TRUE(apart(*button, box(*f.Distance)));
      EXPECT_TRUE(apart(*button, score));
      for (int n = 1; n <= 3; ++n) EXPECT_TRUE(apart(*button, box(*f.LifeIcon(n))));
    }
    EXPECT_LT(f.TouchBrake->position.x, f.TouchFaster->position.x) << "brake left, faster right";
  }
}

// Fingers on the buttons drive the car exactly as the keys held in the same frame: each case's
// fingers, then a frame; the same start with the keys it names held, then a frame; the car ends
// at the same place and jumps the same.
TEST_F(Touch, ButtonsHoldAsTheArrowKeys) {
  Start(0, false);
  struct Step {
    PointerEvent::Kind kind;
    int finger;
    Where where;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool forward, brake, jump;
  } cases[] = {
      {"faster held", {{PointerEvent::kFingerDown, 0, kFaster}}, true, false, false},
      {"faster let go",
       {{PointerEvent::kFingerDown, 0, kFaster}, {PointerEvent::kFingerUp, 0, kFaster}},
       false,
       false,
       false},
      {"brake held", {{PointerEvent::kFingerDown, 3, kBrake}}, false, true, false},
      {"brake let go",
       {{PointerEvent::kFingerDown, 3, kBrake}, {PointerEvent::kFingerUp, 3, kBrake}},
       false,
       false,
       false},
      {"faster held, another finger jumps",
       {{PointerEvent::kFingerDown, 0, kFaster}, {PointerEvent::kFingerDown, 1, kRoad}},
       true,
       false,
       true},
      {"both buttons, a finger each",
       {{PointerEvent::kFingerDown, 0, kFaster}, {PointerEvent::kFingerDown, 1, kBrake}},
       true,
       true,
       false},
      {"a finger slides off faster: nothing held, no jump",
       {{PointerEvent::kFingerDown, 0, kFaster}, {PointerEvent::kFingerMove, 0, kRoad}},
       false,
       false,
       false},
      {"a finger slides from brake to faster",
       {{PointerEvent::kFingerDown, 0, kBrake}, {PointerEvent::kFingerMove, 0, kFaster}},
       true,
       false,
       false},
      {"a jumping finger that slides onto faster still only jumps",
       {{PointerEvent::kFingerDown, 2, kRoad}, {PointerEvent::kFingerMove, 2, kFaster}},
       false,
       false,
       true},
  };
  const float start = p().OriginXCoord + 50;  // room to move either way
  const auto from_the_start = [&] {
    car().position.x = start;
    p().inJump = false;
    p().JumpX = 0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    from_the_start();
    for (const Step& s : c.steps) ASSERT_TRUE(Finger(s.kind, s.finger, At(s.where)));
    g_.Frame(0.05);
    const float by_fingers = car().position.x;
    const bool jumped_by_fingers = p().inJump;
    AllFingersUp();
    EXPECT_EQ(p().FasterFingers | p().BrakeFingers | p().JumpFingers, 0);

    from_the_start();
    for (const auto& [held, key] :
         {std::pair{c.forward, VK_RIGHT}, {c.brake, VK_LEFT}, {c.jump, VK_SPACE}})
      if (held) g_.Hold(key);
    g_.Frame(0.05);
    for (const int key : {VK_RIGHT, VK_LEFT, VK_SPACE}) g_.Release(key);
    EXPECT_EQ(by_fingers, car().position.x);
    EXPECT_EQ(jumped_by_fingers, c.jump);
    EXPECT_EQ(p().inJump, c.jump);
  }
}

// Between the drive-in and the crash the buttons come and go: a finger put on faster while
// the car drives in holds it once driving begins; in a paused race and at the crash they are
// gone, and a finger there does what a finger does there.
TEST_F(Touch, ButtonsShowWhileDrivingAndDrivingIn) {
  Start(0, false, false);
  ASSERT_EQ(Game.PlayMode, _pmAppear);
  Down(0, kFaster);
  EXPECT_TRUE(Shown(f().TouchFaster));
  EXPECT_FALSE(Shown(f().TouchPause)) << "no pause during the drive-in, as with Esc";
  DriveIn();
  const float home = p().OriginXCoord;
  g_.Frame(0.05);
  EXPECT_GT(car().position.x, home) << "faster held from the drive-in on";
  Up(0);

  g_.Char(0x1B);
  g_.Frame(kFrame);
  ASSERT_EQ(Game.PlayMode, _pmPause);
  for (const platform::Sprite* s : {f().TouchFaster, f().TouchBrake, f().TouchPause})
    EXPECT_FALSE(Shown(s)) << s->name();
  Down(1, kFaster);
  EXPECT_EQ(p().FasterFingers, 0);
  Up(1);
  g_.Char(0x1B);
  g_.Frame(kFrame);
  EXPECT_TRUE(Shown(f().TouchPause));

  // The crash: gone, and the prompt, in its touch words, takes a finger on the corner as a key.
  RockOnCar();
  g_.Frame(kFrame);
  ASSERT_EQ(Game.PlayMode, _pmDead);
  EXPECT_FALSE(Shown(f().TouchFaster));
  FramesUntil([&] { return f().AnyKey->visible; }, 1000);
  EXPECT_EQ(f().AnyKey->material, Material("texOYTouch"));
  Down(2, kFaster);
  EXPECT_EQ(p().FasterFingers, 0);
  EXPECT_EQ(Game.PlayMode, _pmAppear);
  EXPECT_FALSE(f().AnyKey->visible);
}

// Without a touch the crash line names a key, as it always did.
TEST_F(Touch, TheCrashLineNamesAKeyUntilATouch) {
  Start(0, false);
  RockOnCar();
  g_.Frame(kFrame);
  FramesUntil([&] { return f().AnyKey->visible; }, 1000);
  EXPECT_EQ(f().AnyKey->material, Material("texOY"));
}

// The pause button pauses as Esc does, and only the pause: the finger jumps in nothing. The
// pause menu's "continue" then takes a tap as it takes a click.
TEST_F(Touch, ThePauseButtonPausesAsEsc) {
  Start(0, false);
  Down(0, kRoad);
  Up(0);
  p().inJump = false;
  Played();
  Down(4, kPause);
  ASSERT_EQ(Game.PlayMode, _pmPause);
  EXPECT_TRUE(f().PauseDummy->visible);
  EXPECT_EQ(p().JumpFingers, 0);
  EXPECT_FALSE(Shown(f().TouchPause));
  g_.Frame(kFrame);
  EXPECT_FALSE(Sounding("game"));
  EXPECT_EQ(Played(), std::vector<std::string>{"pausesound"});
  Up(4);
  Down(4, kRoad);  // not on the menu: nothing
  Up(4);
  EXPECT_EQ(Game.PlayMode, _pmPause);
  ASSERT_TRUE(Finger(PointerEvent::kFingerDown, 4, f().PausePlay->position));
  Up(4);
  EXPECT_EQ(Game.PlayMode, _pmPlay);
  EXPECT_FALSE(p().inJump);
}

// The back gesture of a phone (SDL's AC_BACK) pauses and resumes the race as Esc does, through
// the same key mapping as the window's.
TEST_F(Touch, TheBackGesturePausesAsEsc) {
  for (const SDL_Scancode scancode : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
    SCOPED_TRACE(scancode);
    Start(0, false);
    const int key = platform::VirtualKeyFromScancode(scancode);
    g_.KeyDown(key);
    g_.KeyUp(key);
    EXPECT_EQ(Game.PlayMode, _pmPause);
    g_.Frames(5, kFrame);
    g_.KeyDown(key);
    g_.KeyUp(key);
    EXPECT_EQ(Game.PlayMode, _pmPlay);
  }
}

}  // namespace
}  // namespace race_test

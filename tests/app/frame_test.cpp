// Start-up and the frame loop, driven headless with injected frame times and held keys.
#include <gtest/gtest.h>

#include <limits>

#include "app/headless_game.h"
#include "core/constants.h"
#include "core/my_game.h"

using namespace brumvik;

namespace {

constexpr double kFrame = 0.016;

// Runs the game through start-up so the first screen is up.
HeadlessGame& StartUp(HeadlessGame& g) {
  g.Frames(6, kFrame);
  return g;
}

TEST(FrameLoop, FiveCountingFramesThenStartUpOnTheSixth) {
  HeadlessGame g(1366, 768, 1);
  for (int frame = 1; frame <= 5; ++frame) {
    g.Frame(kFrame);
    EXPECT_TRUE(JustStarted);
    EXPECT_EQ(StartTimer, frame);
    EXPECT_EQ(Game.GameMode, _gmNone);
    EXPECT_EQ(DivTen, 0);
    EXPECT_FALSE(g.host().maximized);
  }
  g.Frame(kFrame);
  EXPECT_FALSE(JustStarted);
  EXPECT_TRUE(g.host().maximized);
  EXPECT_EQ(Game.GameMode, _gmTalmoren);
  EXPECT_EQ(Game.RecordsObject.LastRecordIndex, -1);
  EXPECT_EQ(Game.RecordsObject.RecordsTable[0].Name, "Игрок 1");
  EXPECT_EQ(Game.RecordsObject.RecordsTable[0].Score, 900);
  EXPECT_EQ(Game.RecordsObject.RecordsTable[8].Name, "Игрок 9");
  EXPECT_EQ(Game.RecordsObject.RecordsTable[8].Score, 100);
  EXPECT_TRUE(Game.EnterNameObject.Name.empty());
  // Only the splash and the background remain shown.
  TForm1& f = g.form();
  EXPECT_TRUE(f.SceneTalmoren->visible);
  EXPECT_TRUE(f.BKGround->visible);
  for (auto* hidden : {f.SceneClouds, f.SceneTitle, f.SceneSelect, f.ScenePlay, f.SceneRecords,
                       f.SceneEnterName, f.SceneAsk})
    EXPECT_FALSE(hidden->visible) << hidden->name();
  // Later frames repeat none of it.
  g.Frames(10, kFrame);
  EXPECT_EQ(StartTimer, 5);
}

TEST(FrameLoop, ClampsTheTimeStep) {
  const struct {
    double delta;
    float dtime;
  } cases[] = {{0.2, 0.05f},
               {0.05, 0.05f},
               {0.0500001, 0.05f},
               {0.049, 0.049f},
               {0.016, 0.016f},
               {0, 0},
               // A clock gone wrong counts as no time at all.
               {-0.016, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0},
               {std::numeric_limits<double>::infinity(), 0},
               {-std::numeric_limits<double>::infinity(), 0}};
  HeadlessGame g(1024, 768, 1);
  StartUp(g);
  for (const auto& c : cases) {
    g.Frame(c.delta);
    EXPECT_FLOAT_EQ(DTime, c.dtime) << c.delta;
  }
}

TEST(FrameLoop, LayoutUnitAndJumpConstantsFollowTheViewer) {
  // JUMPMUL is 9 / 966 x height worked out in double and rounded once to float; at a height of
  // 602 rounding twice (float division, then float product) would be one step off.
  const struct {
    int width, height, div_ten;
    float jumpmul;
  } cases[] = {{1024, 768, 102, 7.15527950310559f},
               {1366, 768, 136, 7.15527950310559f},
               {1920, 1080, 192, 10.062111801242237f},
               {1279, 1023, 127, 9.531055900621118f},
               {1000, 602, 100, 5.608695652173913f}};
  for (const auto& c : cases) {
    HeadlessGame g(c.width, c.height, 1);
    StartUp(g);
    EXPECT_EQ(g.form().GLSceneViewer1.Width, c.width);
    EXPECT_EQ(g.form().GLSceneViewer1.Height, c.height);
    EXPECT_EQ(DivTen, c.div_ten);
    EXPECT_EQ(JUMPMUL, c.jumpmul) << c.height;
    EXPECT_FLOAT_EQ(JUMPSPEED, 10.0f);
  }
}

TEST(FrameLoop, ViewerKeepsStartUpSizeWhenTheWindowChangesLater) {
  HeadlessGame g(1366, 768, 1);
  StartUp(g);
  g.host().Maximize();  // any later size change of the window
  g.Frames(3, kFrame);
  EXPECT_EQ(g.form().GLSceneViewer1.Width, 1366);
  EXPECT_EQ(DivTen, 136);
}

TEST(FrameLoop, FreezesWhileInactive) {
  HeadlessGame g(1024, 768, 1);
  g.SetActive(false);
  g.Frames(5, kFrame);
  g.form().GLSceneViewer1.Invalidated = false;
  g.Frame(0.3);
  // The count and start-up still run in the background; the clamp too.
  EXPECT_FALSE(JustStarted);
  EXPECT_FLOAT_EQ(DTime, 0.05f);
  EXPECT_FALSE(g.form().GLSceneViewer1.Invalidated) << "no repaint while inactive";

  // A race frozen mid-shift does not move however long the keys are held.
  Game.SetScene(g.form().ScenePlay);
  Game.PlayMode = _pmPlay;
  Game.PlayObject.OriginXCoord = 200;
  Game.PlayObject.OriginSpeed = 600;
  g.form().CarBody->position.x = 200;
  g.Hold(VK_RIGHT);
  g.Frames(10, kFrame);
  EXPECT_FLOAT_EQ(g.form().CarBody->position.x, 200);
  g.SetActive(true);
  g.Frame(kFrame);
  EXPECT_GT(g.form().CarBody->position.x, 200);
  EXPECT_TRUE(g.form().GLSceneViewer1.Invalidated);
}

// A race in progress with the car at home, for the held controls.
class RaceControls : public testing::Test {
 protected:
  void SetUp() override {
    StartUp(g_);
    Game.SetScene(g_.form().ScenePlay);
    Game.PlayMode = _pmPlay;
    p_.OriginXCoord = kHome;
    p_.OriginSpeed = 600;
    p_.CurrentSpeed = 600;
    car().position.x = kHome;
    ASSERT_EQ(DivTen, 102);
  }
  platform::Sprite& car() { return *g_.form().CarBody; }

  static constexpr float kHome = 205;
  HeadlessGame g_{1024, 768, 3};
  TPlayObject& p_ = Game.PlayObject;
};

TEST_F(RaceControls, ForwardMovesAndSpeedsUpUpToTheLimit) {
  g_.Hold(VK_RIGHT);
  g_.Frame(0.05);
  EXPECT_FLOAT_EQ(car().position.x, kHome + 10);
  EXPECT_FLOAT_EQ(p_.CurrentSpeed, 600 + 10 * 600 / 204.0f);
  g_.Frames(100, 0.05);
  EXPECT_FLOAT_EQ(car().position.x, kHome + 102);
  EXPECT_FLOAT_EQ(p_.CurrentSpeed, 900) << "1.5 times the road speed at the front limit";
}

TEST_F(RaceControls, RightMouseButtonDrivesForwardToo) {
  g_.Hold(VK_RBUTTON);
  g_.Frame(0.05);
  EXPECT_FLOAT_EQ(car().position.x, kHome + 10);
}

TEST_F(RaceControls, DriftBackAndBrake) {
  car().position.x = kHome + 100;
  g_.Frame(0.05);  // nothing held: drifts back at 200 px/s
  EXPECT_FLOAT_EQ(car().position.x, kHome + 90);
  g_.Hold(VK_LEFT);
  g_.Frame(0.05);  // drift and brake together: 480 px/s
  EXPECT_FLOAT_EQ(car().position.x, kHome + 66);
  g_.Hold(VK_RIGHT);
  g_.Frame(0.05);  // forward and brake: 80 px/s back
  EXPECT_FLOAT_EQ(car().position.x, kHome + 62);
  g_.Release(VK_RIGHT);
  g_.Frames(20, 0.05);
  EXPECT_FLOAT_EQ(car().position.x, kHome) << "never behind home";
  EXPECT_FLOAT_EQ(p_.CurrentSpeed, 600);
}

TEST_F(RaceControls, JumpStartsOnceAndShortensWhenReleasedRising) {
  // The car's own step (JumpX + 0.16 a frame) runs before the keys are polled.
  const float step = kFrame * 10;
  g_.Hold(VK_SPACE);
  g_.Frame(kFrame);
  EXPECT_TRUE(p_.inJump);
  EXPECT_FLOAT_EQ(p_.JumpX, JUMPSTARTX);
  p_.JumpX = -2;  // rising
  g_.Frame(kFrame);
  EXPECT_FLOAT_EQ(p_.JumpX, -2 + step) << "holding the key neither repeats nor turns the jump";
  g_.Release(VK_SPACE);
  g_.Frame(kFrame);
  EXPECT_FLOAT_EQ(p_.JumpX, 2 - 2 * step) << "released while rising: turns at once";
  p_.JumpX = 3;
  g_.Frame(kFrame);
  EXPECT_FLOAT_EQ(p_.JumpX, 3 + step) << "released while falling: nothing changes";
}

TEST_F(RaceControls, EveryJumpKeyJumpsAndALandingFrameJumpsAgain) {
  for (int key : {VK_SPACE, VK_UP, VK_LBUTTON}) {
    p_.inJump = false;  // as a landing earlier in this frame leaves it
    p_.JumpX = 5.5f;
    g_.Hold(key);
    g_.Frame(kFrame);
    EXPECT_TRUE(p_.inJump) << key;
    EXPECT_FLOAT_EQ(p_.JumpX, JUMPSTARTX) << key;
    g_.Release(key);
  }
}

// A finger put down while driving holds the jump as the jump key does, each finger on its own:
// the jump holds while any of them is down. One put down while paused jumps nothing.
TEST_F(RaceControls, AFingerPutDownWhileDrivingHoldsTheJump) {
  using platform::PointerEvent;
  ASSERT_TRUE(g_.host().Pointer({PointerEvent::kFingerDown, 2, 500, 300}));
  g_.Frame(0.016);
  EXPECT_TRUE(p_.inJump);
  p_.JumpX = -2;  // rising
  ASSERT_TRUE(g_.host().Pointer({PointerEvent::kFingerDown, 5, 600, 300}));
  ASSERT_TRUE(g_.host().Pointer({PointerEvent::kFingerUp, 2, 0, 0}));
  g_.Frame(0.016);
  EXPECT_LT(p_.JumpX, 0) << "finger 5 still holds it";
  ASSERT_TRUE(g_.host().Pointer({PointerEvent::kFingerUp, 5, 0, 0}));
  g_.Frame(0.016);
  EXPECT_GT(p_.JumpX, 0) << "all up while rising: turns at once";
  Game.PlayMode = _pmPause;
  ASSERT_TRUE(g_.host().Pointer({PointerEvent::kFingerDown, 1, 500, 300}));
  Game.PlayMode = _pmPlay;
  EXPECT_EQ(p_.JumpFingers, 0);
}

TEST_F(RaceControls, NoPollingOutsideDriving) {
  // Where each state leaves the car after one 0.05 s frame without any key.
  const struct {
    TMyPlayMode mode;
    float start_x, end_x;
  } cases[] = {
      {_pmAppear, -500, -500 + 0.05f * 600 * 1.2f},  // driving in, still far from home
      {_pmPause, kHome, kHome},
      {_pmDead, kHome, kHome},  // blinking
      {_pmWon, 2000, 2000},     // waiting beyond the right edge
  };
  for (const auto& c : cases) {
    Game.PlayMode = c.mode;
    p_.inJump = false;
    p_.DeathTimer = 1;
    car().position.x = c.start_x;
    g_.Hold(VK_RIGHT);
    g_.Hold(VK_SPACE);
    g_.Frame(0.05);
    EXPECT_FLOAT_EQ(car().position.x, c.end_x) << int(c.mode);
    EXPECT_FALSE(p_.inJump) << int(c.mode);
  }
  Game.PlayMode = _pmPlay;
  Game.GameMode = _gmTitle;
  car().position.x = kHome;
  g_.Frame(0.05);
  EXPECT_FLOAT_EQ(car().position.x, kHome) << "not on another screen";
}

}  // namespace

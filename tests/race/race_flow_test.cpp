// How a race goes on and ends: the crash from the hit to the prompt, continuing, game over,
// the pause and its menu, a won level and the next one.
#include <cmath>

#include "race/race.h"
#include "tests/race/race_fixture.h"

using namespace brumvik;

namespace race_test {
namespace {

class Crash : public Race {
 protected:
  // Drives into a rock; returns with the crash just begun.
  void Hit() {
    RockOnCar();
    g_.Frame(kFrame);
    ASSERT_EQ(Game.PlayMode, _pmDead);
  }
  // Frames until the prompt is up; returns how many.
  int UntilPrompt() {
    return FramesUntil([&] { return f().AnyKey->visible; }, 1000);
  }
};

TEST_F(Crash, BlinkFallPromptMusicAndContinue) {
  Start(0, false);
  const float score_before = static_cast<float>(Game.Score);
  Hit();
  EXPECT_EQ(p().DeathTimer, 1);
  EXPECT_FLOAT_EQ(p().DeadMusicTimer, 1.8f);
  EXPECT_EQ(Played(), std::vector<std::string>{"crash1"});
  EXPECT_FALSE(Sounding("game"));
  const platform::Vec2 at = car().position;
  // The blink: the third icon flickers while the lives stay 3.
  const struct {
    int frame;
    bool shown;
  } blink[] = {{1, false}, {2, false}, {3, true}, {4, true}, {6, false}, {8, true}};
  int frame = 0;
  for (const auto& b : blink) {
    g_.Frames(b.frame - frame, kFrame);
    frame = b.frame;
    EXPECT_EQ(f().LifeIcon(3)->visible, b.shown) << frame;  // trunc(timer x 100) mod 8 >= 4
    EXPECT_EQ(Game.Lifes, 3) << frame;
  }
  // A key during the blink does nothing.
  g_.KeyDown(VK_LEFT);
  g_.Char(u' ');
  EXPECT_EQ(Game.PlayMode, _pmDead);
  // 1 - 62 x 0.016 > 0, 1 - 63 x 0.016 < 0: the blink ends in frame 63, and the fall starts.
  g_.Frames(62 - frame, kFrame);
  EXPECT_GT(p().DeathTimer, 0);
  EXPECT_EQ(Game.Lifes, 3);
  EXPECT_EQ(car().position.y, at.y);
  g_.Frame(kFrame);
  EXPECT_EQ(p().DeathTimer, 0);
  EXPECT_EQ(Game.Lifes, 2) << "the life goes at the end of the blink, not at the hit";
  EXPECT_FALSE(f().LifeIcon(3)->visible);
  EXPECT_EQ(p().OriginYCoord, at.y);
  EXPECT_FLOAT_EQ(p().JumpX, -4 + 0.16f);
  EXPECT_FLOAT_EQ(car().position.y, at.y - JUMPMUL * (16 - 16)) << "the fall's first step";
  // The fall: JumpX from -4 to 9 by 0.16, 82 steps; the car goes up, then down off the road.
  float top = at.y;
  int fall = 1;
  while (!f().AnyKey->visible && fall < 200) {
    g_.KeyDown(VK_RIGHT);  // no key counts before the prompt
    ASSERT_EQ(Game.PlayMode, _pmDead);
    g_.Frame(kFrame);
    ++fall;
    top = std::min(top, car().position.y);
  }
  EXPECT_EQ(fall, 82);
  EXPECT_EQ(car().position.x, at.x) << "falls straight";
  EXPECT_NEAR(at.y - top, 16 * JUMPMUL, 0.05 * JUMPMUL);
  EXPECT_GT(car().position.y, at.y + 50 * JUMPMUL);
  // The prompt: "oy", a third of the height, twice as wide.
  EXPECT_EQ(f().AnyKey->material, Material("texOY"));
  EXPECT_FLOAT_EQ(f().AnyKey->height, H() / 3);
  EXPECT_FLOAT_EQ(f().AnyKey->width, 2 * H() / 3);
  EXPECT_EQ(f().AnyKey->position.x, W() / 2);
  std::vector<std::string> played = Played();
  EXPECT_EQ(played.back(), "loselife");
  // The music follows 1.8 s after the prompt.
  const int wait = FramesUntil([&] { return Sounding("deadMusic"); }, 500);
  EXPECT_NEAR(wait * kFrame, 1.8, 0.02);
  // Any key-down now goes on with the same level, the car home a fifth of the way in.
  const float distance = p().DistancePassed, finish = f().Finish->position.x;
  Played();
  g_.KeyDown(VK_LEFT);
  EXPECT_EQ(Game.PlayMode, _pmAppear);
  EXPECT_FALSE(f().AnyKey->visible);
  EXPECT_FLOAT_EQ(p().OriginXCoord, W() / 5);
  EXPECT_EQ(car().position.x, -car().width / 2);
  EXPECT_EQ(p().DistancePassed, distance);
  EXPECT_EQ(f().Finish->position.x, finish);
  EXPECT_GE(Game.Score, score_before);
  EXPECT_EQ(Played(), std::vector<std::string>{"game"});
  EXPECT_EQ(DriveIn() > 0, true);
  EXPECT_EQ(car().position.x, W() / 5);
}

TEST_F(Crash, TheLastLifeEndsTheGame) {
  const struct {
    int score;
    TMyGameMode then;
    bool newrecord;
  } cases[] = {{40, _gmTitle, false}, {5000, _gmEnterName, true}};
  for (const auto& c : cases) {
    Start(1, false);
    Game.Lifes = 1;
    f().LifeIcon(2)->visible = f().LifeIcon(3)->visible = false;
    Hit();
    EXPECT_FLOAT_EQ(p().DeadMusicTimer, 3.5f);
    UntilPrompt();
    EXPECT_EQ(Game.Lifes, 0);
    EXPECT_FALSE(f().LifeIcon(1)->visible);
    EXPECT_EQ(f().AnyKey->material, Material("texTheEnd"));
    EXPECT_FLOAT_EQ(f().AnyKey->height, H() / 5);
    EXPECT_FLOAT_EQ(f().AnyKey->width, 4 * H() / 5);
    EXPECT_EQ(Played().back(), "gameover");
    const int wait = FramesUntil([&] { return Sounding("gameoverMusic"); }, 500);
    EXPECT_NEAR(wait * kFrame, 3.5, 0.02);
    p().BonusCloud.CreateNew();
    Game.Score = c.score;
    g_.KeyDown(VK_DOWN);
    EXPECT_EQ(Game.GameMode, c.then) << c.score;
    EXPECT_EQ(Bonuses(), 0u) << "the race's bonuses go with it";
    const std::vector<std::string> played = Played();
    EXPECT_EQ(!played.empty() && played.back() == "newrecord", c.newrecord);
    if (c.newrecord) {
      // Keys wait 1.5 s on the name entry.
      EXPECT_TRUE(Game.EnterNameObject.KeyPressed);
      EXPECT_FLOAT_EQ(Game.EnterNameObject.KeyTimer, 1.5f);
    } else {
      EXPECT_TRUE(Game.TitleObject.KeyPressed);
      EXPECT_FLOAT_EQ(Game.TitleObject.KeyTimer, 0.2f);
    }
  }
}

TEST_F(Crash, ThreeCrashesHideTheIconsRightToLeftAndAnEarnedLifeComesBack) {
  Start(0, false);
  const auto crash = [&] {
    Hit();
    UntilPrompt();
  };
  crash();
  EXPECT_FALSE(f().LifeIcon(3)->visible);
  g_.KeyDown(VK_SPACE);
  DriveIn();
  // An earned life shows its icon again; the next crash takes that one.
  AddLife();
  EXPECT_EQ(Game.Lifes, 3);
  EXPECT_TRUE(f().LifeIcon(3)->visible);
  crash();
  EXPECT_FALSE(f().LifeIcon(3)->visible);
  EXPECT_TRUE(f().LifeIcon(2)->visible);
  g_.KeyDown(VK_SPACE);
  DriveIn();
  crash();
  EXPECT_FALSE(f().LifeIcon(2)->visible);
  EXPECT_TRUE(f().LifeIcon(1)->visible);
}

TEST_F(Crash, MoreLivesThanIconsBlinkNothingAndDoNotFail) {
  Start(0, false);
  Game.Lifes = 5;
  Hit();
  UntilPrompt();
  EXPECT_EQ(Game.Lifes, 4);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(f().LifeIcon(n)->visible) << n;
}

TEST_F(Crash, AndFinishInOneFrameIsAWin) {
  Start(0, false);
  RockOnCar();
  f().Finish->position.x = car().position.x;
  g_.Frame(kFrame);
  EXPECT_EQ(Game.PlayMode, _pmWon);
  EXPECT_EQ(Game.Lifes, 3);
  const std::vector<std::string> played = Played();
  EXPECT_EQ(played, (std::vector<std::string>{"crash1", "deadMusic", "levelpass"}));
}

class Pause : public Race {};

TEST_F(Pause, OnlyWhileDrivingWithItsMenuAndKeys) {
  g_.Frames(6, kFrame);
  Game.SetScene(f().SceneTitle);  // the pause items take the title menu's sizes
  Start(0, false, false);
  g_.Char(0x1B);
  EXPECT_EQ(Game.PlayMode, _pmAppear) << "no pause during the drive-in";
  DriveIn();
  Played();
  g_.Char(0x1B);
  ASSERT_EQ(Game.PlayMode, _pmPause);
  EXPECT_TRUE(f().PauseDummy->visible);
  g_.Frame(kFrame);
  EXPECT_FALSE(Sounding("game"));
  EXPECT_EQ(Played(), std::vector<std::string>{"pausesound"});
  const platform::Sprite &title = *f().PauseTitle, &play = *f().PausePlay, &leave = *f().PauseExit,
                         &bar = *f().PauseBar;
  EXPECT_FLOAT_EQ(title.width, W() / 2.5f);
  EXPECT_FLOAT_EQ(title.height, title.width / 4);
  EXPECT_FLOAT_EQ(title.position.y, H() / 4);
  EXPECT_EQ(play.width, f().MenuPlay->width);
  EXPECT_FLOAT_EQ(play.position.y + play.height / 2, H() / 1.7f);
  EXPECT_FLOAT_EQ(leave.position.y - leave.height / 2, H() / 1.7f);
  EXPECT_EQ(bar.position.y, play.position.y);
  // Down and Up both toggle; the bar follows.
  const struct { int key, index; } moves[] = {{VK_DOWN, 1}, {VK_DOWN, 0}, {VK_UP, 1}, {VK_UP, 0}};
  for (const auto& m : moves) {
    g_.KeyDown(m.key);
    EXPECT_EQ(p().PauseMenuIndex, m.index);
    EXPECT_EQ(bar.position.y, (m.index ? leave : play).position.y);
    EXPECT_EQ(Played(), std::vector<std::string>{"beep1"});
  }
  // Esc goes on; pausing again opens on "continue"; Enter on it goes on too.
  g_.KeyDown(VK_DOWN);
  g_.Char(0x1B);
  EXPECT_EQ(Game.PlayMode, _pmPlay);
  EXPECT_FALSE(f().PauseDummy->visible);
  EXPECT_EQ(Played(), (std::vector<std::string>{"beep1", "game", "pausesound"}));
  g_.Char(0x1B);
  EXPECT_EQ(p().PauseMenuIndex, 0);
  g_.Char(u'\r');
  EXPECT_EQ(Game.PlayMode, _pmPlay);
  // Leaving from the menu: the title, and no record whatever the score.
  Game.Score = 5000;
  g_.Char(0x1B);
  g_.KeyDown(VK_UP);
  Played();
  g_.Char(u' ');
  EXPECT_EQ(Game.GameMode, _gmTitle);
  EXPECT_EQ(Played().back(), "pausesound");
  EXPECT_TRUE(Game.TitleObject.KeyPressed);
  EXPECT_FLOAT_EQ(Game.TitleObject.KeyTimer, 0.2f);
}

TEST_F(Pause, AJumpResumesWhereItStopped) {
  Start(0, false);
  g_.Hold(VK_SPACE);
  g_.Frames(15, kFrame);
  g_.Char(0x1B);
  const float x = p().JumpX, y = car().position.y;
  g_.Frames(50, kFrame);
  g_.Char(0x1B);
  EXPECT_EQ(p().JumpX, x);
  EXPECT_EQ(car().position.y, y);
  g_.Frame(kFrame);
  EXPECT_FLOAT_EQ(p().JumpX, x + 0.16f);
}

TEST_F(Pause, EscAfterACrashDoesNotPause) {
  Start(0, false);
  RockOnCar();
  g_.Frame(kFrame);
  ASSERT_EQ(Game.PlayMode, _pmDead);
  g_.Char(0x1B);
  EXPECT_EQ(Game.PlayMode, _pmDead);
  EXPECT_FALSE(f().PauseDummy->visible);
}

TEST_F(Pause, OneRefillsTheLivesInTheRace) {
  Start(0, false);
  Game.Lifes = 1;
  f().LifeIcon(2)->visible = f().LifeIcon(3)->visible = false;
  g_.Char(u'1');
  EXPECT_EQ(Game.Lifes, 3);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(f().LifeIcon(n)->visible);
  EXPECT_EQ(Game.PlayMode, _pmPlay);
}

class Levels : public Race {
 protected:
  // Puts the flag at the car, drives off and waits beyond the right edge.
  void WinLevel() {
    f().Finish->position.x = car().position.x;
    g_.Frame(kFrame);
    ASSERT_EQ(Game.PlayMode, _pmWon);
    FramesUntil([&] { return car().position.x >= W() + car().width / 2; }, 1000);
  }
};

TEST_F(Levels, WonDriveOffAndTheNextLevel) {
  Start(0, false);
  f().Finish->position.x = car().position.x + 0.35f * car().width + 9.6f;
  g_.Frame(kFrame);
  EXPECT_EQ(Game.PlayMode, _pmWon) << "the flag reached 0.35 car widths ahead of the centre";
  EXPECT_TRUE(f().LevelPassed->visible);
  EXPECT_FLOAT_EQ(f().LevelPassed->width, 0.4f * W());
  EXPECT_FLOAT_EQ(f().LevelPassed->height, 0.2f * W());
  EXPECT_EQ(Played(), (std::vector<std::string>{"deadMusic", "levelpass"}));
  g_.Frame(kFrame);
  EXPECT_TRUE(Sounding("deadMusic"));
  EXPECT_FALSE(Sounding("game"));
  const float road = f().Road1->position.x;
  // Keys do nothing while the car is still on screen.
  g_.Char(u'x');
  EXPECT_EQ(Game.PlayMode, _pmWon);
  const int frames = FramesUntil([&] { return car().position.x >= W() + car().width / 2; }, 1000);
  EXPECT_NEAR(frames, (W() + car().width / 2 - p().OriginXCoord) / 9.6, 1.5);
  EXPECT_EQ(f().Road1->position.x, road) << "the world stands still";
  g_.KeyDown(VK_RIGHT);  // an arrow is no character
  EXPECT_EQ(Game.PlayMode, _pmWon);
  const float home = p().OriginXCoord;
  g_.Char(0x1B);  // Esc counts as any character here
  EXPECT_EQ(Game.PlayMode, _pmAppear);
  EXPECT_EQ(Game.Level, 2);
  EXPECT_EQ(f().LevelNum->text, "2");
  EXPECT_FALSE(f().LevelPassed->visible);
  EXPECT_FALSE(f().PauseDummy->visible);
  EXPECT_FLOAT_EQ(p().OriginSpeed, 690);
  EXPECT_EQ(p().DistancePassed, 0);
  EXPECT_FLOAT_EQ(p().DistanceToPass, 65000 * LEVSPEEDMUL);
  // The flag from the old home; the car's new home a fifth of the way in.
  EXPECT_EQ(f().Finish->position.x, p().DistanceToPass + home);
  EXPECT_FLOAT_EQ(p().OriginXCoord, W() / 5);
  EXPECT_EQ(f().DistCar->position.x, f().Distance->position.x - f().Distance->width / 2);
  EXPECT_EQ(Played(), (std::vector<std::string>{"game", "pausesound"}));
  g_.Frame(kFrame);
  EXPECT_TRUE(Sounding("game"));
  EXPECT_FALSE(Sounding("deadMusic"));
}

TEST_F(Levels, SpeedGrowsUntilItsCapDistanceForever) {
  Start(0, false);
  const struct {
    int level;
    float speed;
  } speeds[] = {{1, 600}, {2, 690}, {8, 1596.0f}, {9, 1800}, {12, 1800}};
  double distance = 65000;
  int level = 1;
  for (const auto& s : speeds) {
    while (level < s.level) {
      WinLevel();
      g_.Char(u'n');
      DriveIn();
      ++level;
      distance *= 1.15;
    }
    EXPECT_EQ(Game.Level, s.level);
    EXPECT_NEAR(p().OriginSpeed, s.speed, 0.05) << s.level;
    EXPECT_NEAR(p().DistanceToPass, distance, distance * 1e-5) << s.level;
    EXPECT_EQ(p().CurrentSpeed, p().OriginSpeed);
  }
}

}  // namespace
}  // namespace race_test

// The way into the race: splash, title menu, clouds, car selection and the rocks question.
#include <gtest/gtest.h>

#include <cmath>

#include "app/headless_game.h"
#include "core/constants.h"
#include "core/my_game.h"
#include "platform/audio/wave_player.h"
#include "platform/material_library.h"

using namespace brumvik;

namespace {

// Seconds per frame. The frame counts below rest on it: 13 frames make 0.208 s and outlast a lock
// of 0.2 s, 12 make only 0.192 s.
constexpr double kFrame = 0.016;

// Counts the instances of the named clip rather than telling whether it sounds, so a track started
// twice shows up as 2. The name must be one Waves knows, as the result of Find is dereferenced.
int Sounding(HeadlessGame& g, const char* clip) {
  return g.sound().SoundingInstances(*g.form().Waves.Find(clip));
}

// Runs the splash frame by frame until the title takes over, checking the logo's place on the way
// and gathering the clips, then compares the whole duration with the one worked out from speed and
// hold.
TEST(Splash, RisesHoldsWithItsJingleOnceFallsAndOpensTheTitle) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, kFrame);
  ASSERT_EQ(Game.GameMode, _gmTalmoren);
  TForm1& f = g.form();
  // Start-up's frame already ran the splash's first step.
  EXPECT_EQ(f.Fennok->position.y, 768 + 500 - 900 * 0.016f);
  EXPECT_FLOAT_EQ(f.Fennok->width, 102 * 3.33f);
  // Where the portrait stops: 384, the middle of the window, less a third of the logo's height.
  const float rest = 768 / 2 - f.Glimstad->height / 3;
  int jingles = 0, frames = 0;
  std::vector<std::string> played;
  while (Game.GameMode == _gmTalmoren && frames < 1000) {
    // Read before the frame so that the step from 0 to 1, the arrival at the resting place, can be
    // seen and counted.
    const int state = Game.GameModeState;
    g.Frame(kFrame);
    ++frames;
    // The logo sits right under the portrait as it moves.
    if (Game.GameMode == _gmTalmoren) {
      EXPECT_FLOAT_EQ(f.Glimstad->position.y,
                      f.Fennok->position.y + f.Fennok->height / 2 + f.Glimstad->height / 2);
    }
    if (state == 0 && Game.GameModeState == 1) {
      EXPECT_EQ(f.Fennok->position.y, rest);
      ++jingles;
    }
    for (const int clip : g.TakePlayed()) played.push_back(g.form().Waves.Name(clip));
  }
  EXPECT_EQ(jingles, 1);
  EXPECT_EQ(played, (std::vector<std::string>{"fennok", "menu"}));
  EXPECT_EQ(Game.GameMode, _gmTitle);
  EXPECT_EQ(Game.GameModeState, 0);
  // Rising and falling at 900 pixels per second each way, the 2 s hold, and a frame at the end
  // of each phase.
  EXPECT_NEAR(frames * kFrame, 2 * (768 + 500 - rest) / 900.0 + 2, 4 * kFrame);
}

// The odd width tells the two ways of halving apart: 1365 div 2 is 682, 1365 / 2 is 682.5, and the
// title and the menu use one each.
TEST(Title, LayoutAtAnEvenAndAnOddWidth) {
  const struct {
    int width;
    float title_x, menu_x;
  } cases[] = {{1024, 512, 512}, {1365, 682, 682.5f}};
  for (const auto& c : cases) {
    HeadlessGame g(c.width, 768, 1);
    g.Frames(6, kFrame);
    Game.SetScene(g.form().SceneTitle);
    TForm1& f = g.form();
    // Divided as integers before the cast: 102 for 1024 and 136, not 136.5, for 1365.
    const float D = static_cast<float>(c.width / 10);
    EXPECT_EQ(f.GameTitle->position.x, c.title_x) << "W div 2";
    EXPECT_EQ(f.GameTitle->position.y, 768 / 5);
    EXPECT_EQ(f.GameTitle->width, D * 6);
    EXPECT_EQ(f.MenuRecords->position.x, c.menu_x) << "W / 2";
    EXPECT_EQ(f.MenuRecords->position.y, 384 + 96);
    EXPECT_EQ(f.MenuPlay->position.y, 480 - D * 3 / 4);
    EXPECT_EQ(f.MenuBar->position.y, f.MenuPlay->position.y);
    EXPECT_EQ(f.House1->position.x, D * 2);
    EXPECT_EQ(f.House2->position.y, 768 - D * 2.5f);
    EXPECT_FLOAT_EQ(f.Guide->position.y, 768 / 10.0f * 8.8f);
    EXPECT_EQ(f.Version->position.x, c.width);
    EXPECT_TRUE(f.SceneClouds->visible);
  }
}

TEST(Layout, SelectionAndQuestionAtAnEvenAndAnOddWidth) {
  const struct {
    int width;
    float heading_x, green_x, orange_x;
  } cases[] = {{1024, 512, 1024 / 3.0f - 30, 1024 / 3.0f * 2 + 30}, {1365, 682.5f, 425, 940}};
  for (const auto& c : cases) {
    HeadlessGame g(c.width, 768, 1);
    g.Frames(6, kFrame);
    TForm1& f = g.form();
    const float D = static_cast<float>(c.width / 10);
    Game.SetScene(f.SceneSelect);
    EXPECT_EQ(f.ChooseTitle->width, D * 5);
    EXPECT_EQ(f.ChooseTitle->position.x, c.heading_x);
    EXPECT_EQ(f.ChooseTitle->position.y, D * 5 / 4 / 2 + 20);
    // A third of the width less 30: 1365 / 3 - 30 = 425, and orange mirrors it at 910 + 30 = 940.
    EXPECT_FLOAT_EQ(f.SelGreen->position.x, c.green_x);
    EXPECT_FLOAT_EQ(f.SelOrange->position.x, c.orange_x);
    EXPECT_FLOAT_EQ(f.SelGreen->position.y, 384 + D * 5 / 4 / 3);
    EXPECT_EQ(f.SelSlot2->position.x, f.SelOrange->position.x);
    EXPECT_EQ(f.SelGreen->width, D * 3);
    Game.SetScene(f.SceneAsk);
    EXPECT_EQ(f.ChooseAsk->width, f.ChooseTitle->width);
    EXPECT_FLOAT_EQ(f.AskWR->width, 0.9f * D * 5);
    EXPECT_EQ(f.AskWR->position.x, c.heading_x);
    EXPECT_FLOAT_EQ(f.AskWR->position.y, 768 / 1.8f - f.AskWR->height / 2.5f);
    EXPECT_FLOAT_EQ(f.AskWOR->position.y, 768 / 1.8f + f.AskWOR->height / 2.5f);
    EXPECT_FLOAT_EQ(f.AskBar->width, 1.1f * f.AskWR->width);
    EXPECT_FLOAT_EQ(f.AskBar->height, f.AskWR->height / 1.2f);
    Game.SetScene(f.SceneTalmoren);
    EXPECT_EQ(f.Fennok->position.x, static_cast<float>(c.width / 2)) << "W div 2";
    EXPECT_EQ(f.Glimstad->position.x, c.width / 2.0f) << "W / 2";
  }
}

// Calls Proceed directly, with no frames between, so each step is exactly 0.05 s, which changes
// the scale by 0.04.
TEST(Title, PulseTurnsAtItsBoundsOneDirectionPerFrame) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, kFrame);
  Game.SetScene(g.form().SceneTitle);
  TTitleObject& t = Game.TitleObject;
  t.TitlePulseScale = 1.19f;
  // 1.19 + 0.04 would be 1.23; the scale is cut to the bound and the direction becomes 0,
  // shrinking.
  t.Proceed(0.05f);  // past 1.2: drawn at exactly 1.2, turning
  EXPECT_EQ(t.TitlePulseScale, 1.2f);
  EXPECT_EQ(t.TitlePulseDir, 0);
  EXPECT_EQ(g.form().GameTitle->width, t.Width * 1.2f);
  t.Proceed(0.05f);  // the next frame shrinks, and only once
  EXPECT_FLOAT_EQ(t.TitlePulseScale, 1.16f);
  t.TitlePulseScale = 0.96f;
  t.Proceed(0.05f);
  EXPECT_EQ(t.TitlePulseScale, 0.95f);
  EXPECT_EQ(t.TitlePulseDir, 1);
}

TEST(Title, MenuWrapsAndAHeldKeyStepsOncePerLock) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, kFrame);
  Game.SetScene(g.form().SceneTitle);
  TTitleObject& t = Game.TitleObject;
  g.KeyDown(VK_UP);  // from play up to exit
  EXPECT_EQ(t.MenuIndex, 2);
  EXPECT_EQ(g.form().MenuBar->position.y, g.form().MenuExit->position.y);
  // Auto-repeat of the held key: ignored until the lock has run out, plus one frame.
  for (int frame = 0; frame < 13; ++frame) {
    // The press comes before the frame, so the last one here falls at 0.192 s, still within the
    // lock.
    g.KeyDown(VK_UP);
    g.Frame(kFrame);
  }
  EXPECT_EQ(t.MenuIndex, 2) << "0.2 s have not passed with the frame after";
  // The 13th frame ran the timer out at 0.208 s; this one lifts the lock.
  g.Frame(kFrame);
  g.KeyDown(VK_UP);
  EXPECT_EQ(t.MenuIndex, 1);
  // A release opens the lock at once: quick taps are never lost.
  g.KeyUp(VK_UP);
  // The menu stands on entry 1: the first tap goes to 2, the second past the end to 0, with no
  // frame between them.
  g.KeyDown(VK_DOWN);
  g.KeyUp(VK_DOWN);
  g.KeyDown(VK_DOWN);
  EXPECT_EQ(t.MenuIndex, 0) << "wrapped from exit to play";
}

TEST(Title, EntriesLeadToTheSelectionAndCloseTheWindow) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, kFrame);
  Game.SetScene(g.form().SceneTitle);
  g.KeyDown(platform::vk::kReturn);
  EXPECT_EQ(Game.GameMode, _gmSelect);
  EXPECT_TRUE(Game.SelectObject.KeyPressed) << "the same Enter does not choose a car";
  g.KeyUp(platform::vk::kReturn);
  Game.SetScene(g.form().SceneTitle);
  Game.TitleObject.SetMenuPos(2);
  g.KeyDown(VK_SPACE);
  EXPECT_TRUE(g.host().closed);
  g.Frame(kFrame);  // the sound asked for after closing is harmless
}

TEST(Clouds, RedrawnOnlyStrictlyBeyondTheLeftEdge) {
  HeadlessGame g(1024, 768, 5);
  g.Frames(6, kFrame);
  Game.SetScene(g.form().SceneTitle);
  TCloud& c = Game.CloudObjects.Clouds[0];
  platform::Sprite& s = *c.CloudSprite;
  ASSERT_EQ(&s, g.form().Cloud1);
  EXPECT_GE(c.Speed, 60);
  EXPECT_LT(c.Speed, 360);
  c.Speed = 100;
  // One pixel short of being wholly outside. At speed 100 each call of 0.01 s moves the cloud by
  // one pixel, so the first ends on the edge and the second beyond it.
  s.position.x = -s.width / 2 + 1;
  Game.CloudObjects.ProceedClouds(0.01f);  // exactly on the edge: stays
  EXPECT_EQ(s.position.x, -s.width / 2);
  Game.CloudObjects.ProceedClouds(0.01f);  // beyond: a new cloud at the right edge
  EXPECT_EQ(s.position.x, 1024 + s.width / 2);
  EXPECT_LT(s.position.y, 3 * 102);
  // Hidden, the clouds stand still.
  g.form().SceneClouds->visible = false;
  Game.CloudObjects.ProceedClouds(0.05f);
  EXPECT_EQ(s.position.x, 1024 + s.width / 2);
}

TEST(Select, HalfSecondLockThenCarsWrapAndEscReturnsLocked) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, kFrame);
  Game.SetScene(g.form().SceneSelect);
  TSelectObject& s = Game.SelectObject;
  const platform::Material* bar = g.form().GLMaterialLibrary1.Find("selBar");
  EXPECT_EQ(g.form().SelSlot1->material, bar);
  g.KeyDown(VK_RIGHT);
  EXPECT_EQ(s.SelectIndex, 0) << "locked for half a second";
  g.Frames(32, kFrame);  // 0.512 s: the lock ran out on this frame and lifts on the next
  g.KeyDown(VK_RIGHT);
  EXPECT_EQ(s.SelectIndex, 0);
  g.Frame(kFrame);
  // Two cars, 0 green and 1 orange: a step below 0 comes round to 1.
  g.KeyDown(VK_LEFT);  // from green left wraps to orange
  EXPECT_EQ(s.SelectIndex, 1);
  EXPECT_EQ(g.form().SelSlot2->material, bar);
  // Unlike on the title and in the name entry, letting go does not lift the lock here, so the next
  // key is ignored.
  g.KeyUp(VK_LEFT);
  g.KeyDown(VK_RIGHT);
  EXPECT_EQ(s.SelectIndex, 1) << "no release rule on this screen";
  // 14 frames, 0.224 s, see out the lock set by the move, so Esc is taken.
  g.Frames(14, kFrame);
  g.KeyDown(VK_ESCAPE);
  EXPECT_EQ(Game.GameMode, _gmTitle);
  EXPECT_TRUE(Game.TitleObject.KeyPressed);
  EXPECT_FLOAT_EQ(Game.TitleObject.KeyTimer, 0.2f);
}

// There are two answers, with rocks first: one step either way leads to the one without, two steps
// down wrap back to the first.
TEST(Ask, AnswersStartTheRaceWithOrWithoutRocks) {
  const struct {
    std::vector<int> moves;
    bool rocks;
  } cases[] = {{{}, true}, {{VK_DOWN}, false}, {{VK_DOWN, VK_DOWN}, true}, {{VK_UP}, false}};
  for (const auto& c : cases) {
    HeadlessGame g(1024, 768, 1);
    g.Frames(6, kFrame);
    Game.SetScene(g.form().SceneSelect);
    // Drops the selection's half-second lock, or Enter would be ignored.
    Game.SelectObject.KeyPressed = false;
    g.KeyDown(platform::vk::kReturn);
    ASSERT_EQ(Game.GameMode, _gmAsk);
    EXPECT_EQ(g.form().ChooseAsk->position.y, g.form().ChooseTitle->position.y);
    EXPECT_EQ(g.form().AskBar->position.y, g.form().AskWR->position.y);
    // No frames are needed between these: a second press right after the first counts too, else
    // the case with two would end without rocks.
    for (int key : c.moves) g.KeyDown(key);
    g.Frame(kFrame);
    EXPECT_EQ(Sounding(g, "select"), 1) << "the question keeps the selection's music";
    g.KeyDown(VK_SPACE);
    EXPECT_EQ(Game.GameMode, _gmPlay);
    EXPECT_EQ(WithRocks, c.rocks) << c.moves.size();
  }
}

TEST(OneKey, RefillsLivesOnEveryScreen) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(3, kFrame);  // before start-up there is no screen yet
  const struct {
    // The case with null has to come first: once SetScene has run, there is a screen.
    platform::Group* TForm1::*root;  // null: no screen yet
    bool leaves;  // the records screen takes any character, "1" too, back to the title
  } cases[] = {{nullptr, false},
               {&TForm1::SceneTalmoren, false},
               {&TForm1::SceneTitle, false},
               {&TForm1::SceneSelect, false},
               {&TForm1::SceneAsk, false},
               {&TForm1::ScenePlay, false},
               {&TForm1::SceneRecords, true},
               {&TForm1::SceneEnterName, false}};
  for (const auto& c : cases) {
    if (c.root) Game.SetScene(g.form().*c.root);
    Game.SelectObject.KeyPressed = Game.TitleObject.KeyPressed = false;
    const TMyGameMode mode = Game.GameMode;
    Game.Lifes = 0;
    // Hidden by hand, so that its showing again can only come from the key.
    g.form().PlayHUDDummy->FindChild("Life2")->visible = false;
    // Empties the list of the scene's opening clips, so that the sizes below count only what the
    // key set off.
    g.TakePlayed();
    g.KeyDown('1');
    g.KeyUp('1');
    EXPECT_EQ(Game.Lifes, 3) << int(mode);
    EXPECT_TRUE(g.form().PlayHUDDummy->FindChild("Life2")->visible) << int(mode);
    EXPECT_EQ(Game.GameMode, c.leaves ? _gmTitle : mode) << int(mode);
    const std::vector<int>& played = g.TakePlayed();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(g.form().Waves.Name(played[0]), "nameentered") << int(mode);
    EXPECT_EQ(played.size(), c.leaves ? 3u : 1u) << int(mode);  // then "enter", "menu"
  }
}

}  // namespace

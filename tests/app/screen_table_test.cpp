// The table of screens, switching by root node, the key routing it drives, and the globals.
#include "app/screen_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/headless_game.h"
#include "core/my_game.h"
#include "platform/keys.h"

using namespace brumvik;

namespace {

TEST(ScreenTable, EveryScreenOnceWithItsOwnRootAndEveryKeyOrderComplete) {
  HeadlessGame g(1024, 768, 1);
  std::set<TMyGameMode> modes;
  std::set<platform::Group*> roots;
  for (const TScreen& s : kScreens) {
    EXPECT_TRUE(modes.insert(s.Mode).second) << int(s.Mode);
    EXPECT_TRUE(roots.insert(g.form().*s.Root).second) << int(s.Mode);
    EXPECT_NE(s.Enter, nullptr) << int(s.Mode);
  }
  EXPECT_EQ(modes.size(), 8u);
  EXPECT_FALSE(modes.count(_gmNone));
  // A screen missing from a handler's order would never see that kind of key.
  for (const auto& order :
       {std::set<TMyGameMode>(std::begin(kKeyDownOrder), std::end(kKeyDownOrder)),
        std::set<TMyGameMode>(std::begin(kKeyPressOrder), std::end(kKeyPressOrder)),
        std::set<TMyGameMode>(std::begin(kKeyUpOrder), std::end(kKeyUpOrder))})
    EXPECT_EQ(order, modes);
}

TEST(ScreenTable, SwitchingByRootSetsModeMusicAndShowsOneScreen) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, 0.016);
  TForm1& f = g.form();
  const struct {
    platform::Group* root;
    TMyGameMode mode;
    const char* music;  // sounding after the switch, or null for none
    bool clouds;
  } cases[] = {
      {f.SceneTitle, _gmTitle, "menu", true},
      {f.SceneSettings, _gmSettings, "menu", true},  // the panel keeps the title's music and sky
      {f.SceneSelect, _gmSelect, "select", false},
      {f.SceneAsk, _gmAsk, "select", false},  // the question keeps the selection's music
      {f.ScenePlay, _gmPlay, "game", true},
      {f.SceneRecords, _gmRecords, "records", false},
      {f.SceneEnterName, _gmEnterName, "enternameMusic", false},
      {f.SceneTalmoren, _gmTalmoren, "enternameMusic", false},  // the splash starts none
  };
  for (const auto& c : cases) {
    Game.SetScene(c.root);
    g.Frame(0.01);
    EXPECT_EQ(Game.GameMode, c.mode) << c.root->name();
    for (const TScreen& s : kScreens)
      EXPECT_EQ((f.*s.Root)->visible, f.*s.Root == c.root) << c.root->name();
    EXPECT_EQ(f.SceneClouds->visible, c.clouds) << c.root->name();
    int tracks = 0;
    for (const char* track :
         {"menu", "records", "game", "select", "deadMusic", "enternameMusic", "gameoverMusic"})
      tracks += g.sound().SoundingInstances(*f.Waves.Find(track));
    EXPECT_EQ(tracks, 1) << c.root->name();
    EXPECT_EQ(g.sound().SoundingInstances(*f.Waves.Find(c.music)), 1) << c.root->name();
  }
  // A group that is no screen root is shown over a hidden world; nothing else changes.
  Game.GameModeTimer = 1.25f;
  Game.SetScene(f.SceneClouds);
  EXPECT_EQ(Game.GameMode, _gmTalmoren);
  EXPECT_EQ(Game.GameModeTimer, 1.25f);
  EXPECT_TRUE(f.SceneClouds->visible);
  for (const TScreen& s : kScreens) EXPECT_FALSE((f.*s.Root)->visible);
  EXPECT_TRUE(f.BKGround->visible) << "the sky is never touched";
}

TEST(ScreenTable, RootsAreMatchedByNodeNotByName) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, 0.016);
  // Renaming a root changes nothing: the screen is known by its node.
  g.form().SceneTitle->set_name("Renamed");
  Game.SetScene(g.form().SceneTitle);
  EXPECT_EQ(Game.GameMode, _gmTitle);
  // A group named like a root is still not one.
  platform::Group* impostor =
      g.form().GLScene1->Add(std::make_unique<platform::Group>("SceneSelect"));
  Game.SetScene(impostor);
  EXPECT_EQ(Game.GameMode, _gmTitle);
}

TEST(KeyRouting, KeyUpReleasesOnlyTheShownScreensLock) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, 0.016);
  const struct {
    platform::Group* TForm1::*root;
    bool title_released, name_released;
  } cases[] = {{&TForm1::SceneTitle, true, false},
               {&TForm1::SceneEnterName, false, true},
               {&TForm1::SceneSelect, false, false}};
  for (const auto& c : cases) {
    Game.SetScene(g.form().*c.root);
    Game.TitleObject.KeyPressed = Game.EnterNameObject.KeyPressed = true;
    Game.TitleObject.KeyTimer = Game.EnterNameObject.KeyTimer = 0.2f;
    Game.SelectObject.KeyPressed = true;
    g.KeyDown(platform::vk::kDown);
    g.KeyUp(platform::vk::kDown);
    EXPECT_EQ(!Game.TitleObject.KeyPressed, c.title_released) << (g.form().*c.root)->name();
    EXPECT_EQ(!Game.EnterNameObject.KeyPressed, c.name_released) << (g.form().*c.root)->name();
    EXPECT_TRUE(Game.SelectObject.KeyPressed) << "the selection has no release rule";
  }
}

TEST(KeyRouting, TheOneKeyReachesTheGameFromAKeyPress) {
  // A player's "1" goes down as a key and types its character; the character refills lives.
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, 0.016);
  Game.Lifes = 1;
  g.form().PlayHUDDummy->FindChild("Life3")->visible = false;
  g.KeyDown('1');
  g.KeyUp('1');
  EXPECT_EQ(Game.Lifes, 3);
  EXPECT_TRUE(g.form().PlayHUDDummy->FindChild("Life3")->visible);
  g.Frame(0.01);
  EXPECT_EQ(g.sound().SoundingInstances(*g.form().Waves.Find("nameentered")), 1);
}

TEST(Globals, ResetRestoresEveryStartValue) {
  Game.GameMode = _gmPlay;
  Game.Score = 1234;
  Game.RecordsObject.RecordsTable[3].Name = "x";
  DTime = 0.05f;
  DivTen = 136;
  JUMPMUL = 7;
  JUMPSPEED = 10;
  WithRocks = false;
  JustStarted = false;
  StartTimer = 5;
  ResetGlobals();
  EXPECT_EQ(Game.GameMode, _gmNone);
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(Game.RecordsObject.RecordsTable[3].Name, "");
  EXPECT_EQ(DTime, 0);
  EXPECT_EQ(DivTen, 0);
  EXPECT_EQ(JUMPMUL, 0);
  EXPECT_EQ(JUMPSPEED, 0);
  EXPECT_TRUE(WithRocks);
  EXPECT_TRUE(JustStarted);
  EXPECT_EQ(StartTimer, 0);
}

TEST(Globals, TheMainWindowIsClearedWhenItsFormDies) {
  {
    HeadlessGame g(1024, 768, 1);
    EXPECT_EQ(Form1, &g.form());
  }
  EXPECT_EQ(Form1, nullptr);
}

}  // namespace

// Switching screens, through the table of screens the application installs.
#include "core/form.h"
#include "core/key_lock.h"
#include "core/my_game.h"
#include "core/screen.h"

namespace brumvik {

namespace {
std::span<const TScreen> installed;
}  // namespace

void InstallScreens(std::span<const TScreen> table) { installed = table; }

void ReturnToTitle() {
  Game.SetScene(Form1->SceneTitle);
  LockKeys(Game.TitleObject.KeyPressed, Game.TitleObject.KeyTimer, 0.2f);
}

void TMyGame::SetScene(platform::Group* Sc) {
  Form1->SceneClouds->visible = false;
  for (const TScreen& s : installed) (Form1->*s.Root)->visible = false;
  Sc->visible = true;

  // Any other group is shown and nothing else changes.
  for (const TScreen& s : installed) {
    if (Form1->*s.Root != Sc) continue;
    GameMode = s.Mode;
    s.Enter();
    if (s.Music) Form1->MusicPlay(s.Music);
    return;
  }
}

}  // namespace brumvik

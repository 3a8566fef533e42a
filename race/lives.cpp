// Lives and their icons, and the pause with its two-item menu.
#include "core/form.h"
#include "core/my_game.h"
#include "race/race.h"

namespace brumvik {

void TPlayObject::DecLife() {
  --Game.Lifes;
  if (Game.Lifes < 0) return;
  if (platform::Sprite* icon = Form1->LifeIcon(Game.Lifes + 1)) icon->visible = false;
}

void TPlayObject::Pause(bool isPause) {
  TForm1& f = *Form1;
  if (!isPause) {
    f.PauseDummy->visible = false;
    Game.PlayMode = _pmPlay;
    return;
  }
  const float W = static_cast<float>(f.GLSceneViewer1.Width);
  const float H = static_cast<float>(f.GLSceneViewer1.Height);
  platform::Sprite &title = *f.PauseTitle, &play = *f.PausePlay, &leave = *f.PauseExit,
                   &bar = *f.PauseBar;
  title.width = W / 2.5f;
  title.height = title.width / 4;
  title.position = {W / 2, H / 4};
  // The items look like the title menu's, edge to edge about the line at H / 1.7.
  play.width = f.MenuPlay->width;
  play.height = f.MenuPlay->height;
  play.position = {W / 2, H / 1.7f - play.height / 2};
  leave.width = f.MenuExit->width;
  leave.height = f.MenuExit->height;
  leave.position = {W / 2, H / 1.7f + leave.height / 2};
  bar.width = f.MenuBar->width;
  bar.height = f.MenuBar->height;
  bar.position = play.position;
  f.PauseDummy->visible = true;
  PauseMenuIndex = 0;  // every pause opens on "continue"
  Game.PlayMode = _pmPause;
}

}  // namespace brumvik

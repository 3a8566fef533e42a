// Start-up and the frame loop.
#include <cmath>

#include "app/handlers.h"
#include "core/constants.h"
#include "core/form.h"
#include "core/my_game.h"
#include "core/screen.h"
#include "platform/host.h"
#include "race/race.h"
#include "screens/splash.h"

namespace brumvik {

void GLCadencer1Progress(double deltaTime, double /*newTime*/) {
  TForm1& f = *Form1;
  // A frame never moves the game by more than 50 ms: below 20 frames per second the game
  // slows down instead of taking big steps.
  DTime = static_cast<float>(deltaTime);
  if (!std::isfinite(DTime) || DTime < 0) DTime = 0;  // a broken clock must not stall the game
  if (DTime > 0.05f) DTime = 0.05f;

  // The first five frames only count; start-up runs in the sixth.
  if (JustStarted) {
    if (StartTimer < 5) {
      ++StartTimer;
    } else {
      JustStarted = false;
      if (MAXIMIZEIT) f.Window.Maximize();
      f.GLSceneViewer1.Width = f.Window.ClientWidth();
      f.GLSceneViewer1.Height = f.Window.ClientHeight();
      DivTen = f.GLSceneViewer1.Width / 10;
      JUMPMUL = static_cast<float>(JUMPMULCONST / 966.0 * f.GLSceneViewer1.Height);
      JUMPSPEED = JUMPSPEEDCONST;
      SetBackGround();
      InitGame();
    }
  }

  // In the background the game stands still.
  if (!f.Active()) return;

  // The current screen's step.
  if (const TScreen* screen = ScreenOf(Game.GameMode); screen && screen->Frame)
    screen->Frame(DTime);

  // Checked after the screen's step, so a crash or finish in this frame already stops it.
  if (Game.GameMode == _gmPlay && Game.PlayMode == _pmPlay) PollRaceControls();

  f.GLSceneViewer1.Invalidate();
}

void InitGame() {
  TForm1& f = *Form1;
  TRecordsObject& records = Game.RecordsObject;
  for (int i = 0; i < 9; ++i) {
    records.RecordsTable[i].Name = "Игрок " + std::to_string(i + 1);
    records.RecordsTable[i].Score = (9 - i) * 100;
  }
  Game.EnterNameObject.Name.clear();
  records.LastRecordIndex = -1;
  records.LoadRecordsTable();
  // Every run starts with an empty name, whatever was stored.
  Game.EnterNameObject.Name.clear();
  Game.GameModeState = 0;

  if (SRAZUENTERNAME) {
    Game.Score = 500;
    Game.EnterNameObject.Name.clear();
    Game.SetScene(f.SceneEnterName);
  } else if (ZASTAVKA) {
    Game.SetScene(f.SceneTalmoren);
  } else {
    Game.SetScene(f.SceneTitle);
  }
}

}  // namespace brumvik

// Start-up and the frame loop.
#include <cmath>

#include "game/constants.h"
#include "game/form.h"
#include "game/my_game.h"
#include "game/screen_table.h"
#include "platform/host.h"

void TForm1::GLCadencer1Progress(double deltaTime, double /*newTime*/) {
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
      if (MAXIMIZEIT) Window.Maximize();
      GLSceneViewer1.Width = Window.ClientWidth();
      GLSceneViewer1.Height = Window.ClientHeight();
      DivTen = GLSceneViewer1.Width / 10;
      JUMPMUL = static_cast<float>(JUMPMULCONST / 966.0 * GLSceneViewer1.Height);
      JUMPSPEED = JUMPSPEEDCONST;
      SetBackGround();
      InitGame();
    }
  }

  // In the background the game stands still.
  if (!Active()) return;

  // The current screen's step.
  if (const TScreen* screen = ScreenOf(Game.GameMode); screen && screen->Frame)
    screen->Frame(DTime);

  // Checked after the screen's step, so a crash or finish in this frame already stops it.
  if (Game.GameMode == _gmPlay && Game.PlayMode == _pmPlay) PollRaceControls();

  GLSceneViewer1.Invalidate();
}

// The held race controls: jump, forward, drift back, brake.
void TForm1::PollRaceControls() {
  TPlayObject& p = Game.PlayObject;
  const float OX = p.OriginXCoord;
  const float OS = p.OriginSpeed;
  const int twice_div_ten = 2 * DivTen;
  const auto apply_speed = [&] {
    p.CurrentSpeed = OS + (CarBody->position.x - OX) * OS / static_cast<float>(twice_div_ten);
  };
  const bool jump_held =
      Window.IsKeyDown(VK_SPACE) || Window.IsKeyDown(VK_UP) || Window.IsKeyDown(VK_LBUTTON);
  const bool forward_held = Window.IsKeyDown(VK_RIGHT) || Window.IsKeyDown(VK_RBUTTON);

  if (!p.inJump && jump_held) {
    p.Jump();
    SoundPlay("jump");
  }
  // Letting go while rising turns the jump over at once: a lower, shorter hop.
  if (p.inJump && !jump_held && p.JumpX < 0) p.JumpX = std::fabs(p.JumpX);

  float& X = CarBody->position.x;
  if (forward_held && X < OX + DivTen) {
    X += FORWARDSPEED * DTime;
    if (X >= OX + DivTen) X = OX + DivTen;
    apply_speed();
  }
  if (!forward_held && X > OX) {
    X -= FORWARDSPEED * DTime;
    if (X <= OX) X = OX;
    apply_speed();
  }
  if (Window.IsKeyDown(VK_LEFT) && X > OX) {
    X -= 1.4f * FORWARDSPEED * DTime;
    if (X <= OX) X = OX;
    apply_speed();
  }
}

void TForm1::InitGame() {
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
    Game.SetScene(SceneEnterName);
  } else if (ZASTAVKA) {
    Game.SetScene(SceneTalmoren);
  } else {
    Game.SetScene(SceneTitle);
  }
}

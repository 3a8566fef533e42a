// The race's keys: the pause and its menu, the key that ends a crash (the same level again,
// the name entry or the title), and the key that starts the next level; and the race's fingers:
// the touch buttons and the jump.
#include <cstdlib>

#include "core/constants.h"
#include "core/form.h"
#include "core/key_lock.h"
#include "core/layout.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "race/race.h"

namespace brumvik {

namespace {

// The car dressed again and placed at its home a fifth of the way in, then brought in from the
// left edge with the rocks, its circles and the bonuses reset.
void RestartCar() {
  TPlayObject& p = Game.PlayObject;
  p.inJump = false;
  p.PlaceCarAtHome(static_cast<float>(Form1->GLSceneViewer1.Width) / 5);
  p.CurrentSpeed = p.OriginSpeed;
}

void DriveInAgain() {
  TPlayObject& p = Game.PlayObject;
  p.InitRocks();
  p.InitCarCollisionCircles();
  p.BonusCloud.DelAll();
  Form1->CarBody->position.x = -Form1->CarBody->width / 2;
  Game.PlayMode = _pmAppear;
}

// A life is lost and some are left: the same level goes on from where the crash happened.
void ContinueAfterCrash() {
  RestartCar();
  Form1->AnyKey->visible = false;
  DriveInAgain();
  Form1->MusicPlay("game");
}

void LeaveTheRace(platform::Group* screen) {
  RemoveAllBonuses();
  Game.SetScene(screen);
}

void NextLevel() {
  TForm1& f = *Form1;
  TPlayObject& p = Game.PlayObject;
  p.DistancePassed = 0;
  p.DistanceToPass *= LEVSPEEDMUL;
  ++Game.Level;
  p.OriginSpeed *= LEVSPEEDMUL;
  if (3 * STARTSPEED < p.OriginSpeed) p.OriginSpeed = 3 * STARTSPEED;
  p.CurrentSpeed = p.OriginSpeed;
  // The new distance from the home of the level just passed.
  f.Finish->position = {p.DistanceToPass + p.OriginXCoord, f.Road1->position.y};
  f.DistCar->position.x = f.Distance->position.x - f.Distance->width / 2;
  RestartCar();
  f.LevelPassed->visible = false;
  DriveInAgain();
  SetDecimal(f.LevelNum->text, Game.Level);
  f.MusicStop("deadMusic");
  f.MusicPlay("game");
  f.SoundPlay("pause");
}

// The crash's fall is over and its prompt shows: any key goes on.
bool CrashPromptShown() {
  const TPlayObject& p = Game.PlayObject;
  return Game.PlayMode == _pmDead && p.DeathTimer == 0 && p.JumpX >= 9;
}

// After a won level, the car has left the screen: any character starts the next level.
bool WonCarHasLeft() {
  const TForm1& f = *Form1;
  return Game.PlayMode == _pmWon &&
         f.CarBody->position.x >= static_cast<float>(f.GLSceneViewer1.Width) + f.CarBody->width / 2;
}

// Driving stops for the pause menu: Esc, the back gesture, or the pause button.
void PauseDriving() {
  Game.PlayObject.Pause(true);
  Form1->MusicStop("game");
  Form1->SoundPlay("pause");
}

// Esc and the pause control pause while driving and resume while paused.
void TogglePause() {
  if (Game.PlayMode == _pmPlay) {
    PauseDriving();
  } else if (Game.PlayMode == _pmPause) {
    Game.PlayObject.Pause(false);
    Form1->MusicPlay("game");
    Form1->SoundPlay("pause");
  }
}

// The pause menu's item, its bar moved behind it.
void PlacePauseBar(int index) {
  TForm1& f = *Form1;
  Game.PlayObject.PauseMenuIndex = index;
  f.PauseBar->position.y = (index == 0 ? f.PausePlay : f.PauseExit)->position.y;
  f.SoundPlay("beep");
}

}  // namespace

void PlayKeyDown(int Key) {
  TForm1& f = *Form1;
  TPlayObject& p = Game.PlayObject;
  // The pause control's keys pause and resume as Esc does.
  if (PlayerSettings.IsKeyOf(Control::kPause, Key) &&
      (Game.PlayMode == _pmPlay || Game.PlayMode == _pmPause)) {
    TogglePause();
    return;
  }
  if (Game.PlayMode == _pmPause && (Key == VK_DOWN || Key == VK_UP)) {
    PlacePauseBar(Key == VK_DOWN ? (p.PauseMenuIndex + 1) % 2 : std::abs(p.PauseMenuIndex - 1));
  } else if (CrashPromptShown()) {
    if (Game.Lifes > 0) {
      ContinueAfterCrash();
    } else if (Game.RecordsObject.isNewRecord(Game.Score)) {
      LeaveTheRace(f.SceneEnterName);
      LockKeys(Game.EnterNameObject.KeyPressed, Game.EnterNameObject.KeyTimer, 1.5f);
      f.SoundPlay("newrecord");
    } else {
      RemoveAllBonuses();
      ReturnToTitle();
    }
  }
}

int PlayTarget(platform::Vec2 at) {
  const TForm1& f = *Form1;
  if (Game.PlayMode == _pmPause) {
    if (Covers(*f.PausePlay, at)) return 0;
    if (Covers(*f.PauseExit, at)) return 1;
    return -1;
  }
  return CrashPromptShown() || WonCarHasLeft() ? 0 : -1;
}

void PlayChoose(int target) {
  if (Game.PlayMode == _pmPause && target != Game.PlayObject.PauseMenuIndex) PlacePauseBar(target);
}

void PlayFinger(const platform::PointerEvent& event) {
  using platform::PointerEvent;
  const TForm1& f = *Form1;
  TPlayObject& p = Game.PlayObject;
  // The first touch shows the buttons at once, so it already lands on them.
  ShowTouchControls();
  const int bit = 1 << event.finger;
  const platform::Vec2 at{static_cast<float>(event.x), static_cast<float>(event.y)};
  // A finger holds the button it is on; one that slides off lets go of it and jumps in none.
  const auto hold_button_under = [&] {
    if (Covers(*f.TouchFaster, at)) p.FasterFingers |= bit;
    if (Covers(*f.TouchBrake, at)) p.BrakeFingers |= bit;
  };
  switch (event.kind) {
    case PointerEvent::kFingerDown:
      if (Covers(*f.TouchPause, at)) {
        PauseDriving();
        ShowTouchControls();
      } else if (Covers(*f.TouchFaster, at) || Covers(*f.TouchBrake, at)) {
        hold_button_under();
      } else if (Game.PlayMode == _pmPlay) {
        p.JumpFingers |= bit;
      }
      break;
    case PointerEvent::kFingerMove:
      if (((p.FasterFingers | p.BrakeFingers) & bit) == 0) break;
      p.FasterFingers &= ~bit;
      p.BrakeFingers &= ~bit;
      hold_button_under();
      break;
    case PointerEvent::kFingerUp:
      p.JumpFingers &= ~bit;
      p.FasterFingers &= ~bit;
      p.BrakeFingers &= ~bit;
      break;
    default:
      break;
  }
}

void PlayKeyPress(char16_t Key) {
  TForm1& f = *Form1;
  TPlayObject& p = Game.PlayObject;
  const bool esc = Key == 0x1B, choose = Key == u'\r' || Key == u' ';
  if (esc) TogglePause();
  // The pause menu: go on, or leave the race for the title (nothing is recorded).
  if (Game.PlayMode == _pmPause && choose) {
    if (p.PauseMenuIndex == 0) {
      p.Pause(false);
      f.MusicPlay("game");
    } else {
      RemoveAllBonuses();
      ReturnToTitle();
    }
    f.SoundPlay("pause");
  }
  // Any character once the car has left the screen after a won level.
  if (Game.GameMode == _gmPlay && WonCarHasLeft()) NextLevel();
}

}  // namespace brumvik

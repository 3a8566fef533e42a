// The race driver: what a race does each frame in each of its states, the crash from the hit
// to the prompt, and the held controls (the keys, mouse buttons and fingers held down at the
// moment of each frame, not their events).
#include <cmath>

#include "core/constants.h"
#include "core/form.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "platform/host.h"
#include "race/race.h"

namespace brumvik {

namespace {

// Driving: everything scrolls, distance and score grow, then the rocks and the finish flag
// are checked.
void Drive(TPlayObject& p, float DelTime) {
  TForm1& f = *Form1;
  const int step_before = static_cast<int>(p.DistancePassed) / 50;
  p.ProceedRoad(DelTime);
  p.ProceedRocks(DelTime);
  p.BonusCloud.Proceed(DelTime);
  p.ProceedCar(DelTime);
  p.DoBonusCollisions();
  p.ProceedDomiki(DelTime);
  p.DistancePassed += p.CurrentSpeed * DelTime;
  // Level points per 50 pixels of road, at most once a frame.
  if (static_cast<int>(p.DistancePassed) / 50 > step_before) {
    Game.Score += Game.Level;
    ShowScore();
  }
  p.ShowCollisions();
  if (p.CheckRockCollisions() > 0) {
    Game.PlayMode = _pmDead;
    p.DeathTimer = 1.0f;
    p.DeadMusicTimer = Game.Lifes > 1 ? 1.8f : 3.5f;  // the lives before this one is taken
    f.MusicStop("game");
    f.SoundPlay("crash");
  }
  // Reaching the flag wins even in the frame of a crash.
  platform::Sprite& car = *f.CarBody;
  if (f.Finish->position.x <= car.position.x + 0.35f * car.width) {
    Game.PlayMode = _pmWon;
    f.MusicStop("game");
    f.MusicPlay("deadMusic");
    f.SoundPlay("levelpass");
    const float W = static_cast<float>(f.GLSceneViewer1.Width);
    const float H = static_cast<float>(f.GLSceneViewer1.Height);
    f.LevelPassed->position = {W / 2, H / 2};
    f.LevelPassed->width = 0.4f * W;
    f.LevelPassed->height = f.LevelPassed->width / 2;
    f.LevelPassed->visible = true;
  }
}

void ShowPrompt() {
  TForm1& f = *Form1;
  platform::Sprite& prompt = *f.AnyKey;
  const float W = static_cast<float>(f.GLSceneViewer1.Width);
  const float H = static_cast<float>(f.GLSceneViewer1.Height);
  prompt.position = {W / 2, H / 2};
  const bool lives_left = Game.Lifes > 0;
  // Touch players are told to touch the screen instead of pressing a key.
  prompt.material = lives_left ? (Game.TouchSeen ? f.texOYTouch : f.texOY) : f.texTheEnd;
  prompt.height = lives_left ? H / 3 : H / 5;
  prompt.width = prompt.height * (lives_left ? 2 : 4);
  prompt.visible = true;
  f.SoundPlay(lives_left ? "loselife" : "gameover");
}

// The crash: the lost life's icon blinks for a second, the car jumps off the road, then the
// prompt waits for a key (handled by the race's key blocks).
void Crash(TPlayObject& p, float DelTime) {
  TForm1& f = *Form1;
  platform::Sprite& car = *f.CarBody;
  if (p.DeathTimer > 0) {
    p.DeathTimer -= DelTime;
    // 0.04 s hidden, 0.04 s shown. More lives than icons: nothing to blink.
    platform::Sprite* icon = f.LifeIcon(Game.Lifes);
    if (icon) icon->visible = static_cast<int>(p.DeathTimer * 100) % 8 >= 4;
    if (p.DeathTimer <= 0) {
      p.DeathTimer = 0;
      p.OriginYCoord = car.position.y;
      p.OriginXCoord = car.position.x;
      if (icon) icon->visible = false;
      p.DecLife();
      p.JumpX = -4;
    }
  }
  if (p.DeathTimer != 0) return;
  if (p.JumpX < 9) {
    // Up 16 units above the resting line at JumpX 0, down through the road after 4.
    car.position.y = p.OriginYCoord - JUMPMUL * (16 - p.JumpX * p.JumpX);
    p.JumpX += DelTime * JUMPSPEED;
    p.CorrectWheels();
    if (p.JumpX >= 9) ShowPrompt();
  } else if (p.DeadMusicTimer > 0) {
    p.DeadMusicTimer -= DelTime;
    if (p.DeadMusicTimer <= 0) f.MusicPlay(Game.Lifes > 0 ? "deadMusic" : "gameoverMusic");
  }
}

// The level is won: the car drives off to the right and waits beyond the edge.
void DriveOff(TPlayObject& p, float DelTime) {
  platform::Sprite& car = *Form1->CarBody;
  if (car.position.x < static_cast<float>(Form1->GLSceneViewer1.Width) + car.width / 2) {
    car.position.x += p.CurrentSpeed * DelTime;
    p.ProceedCar(DelTime);
  }
}

// The car comes in from the left edge to its home; the world stands still meanwhile.
void DriveIn(TPlayObject& p, float DelTime) {
  TForm1& f = *Form1;
  platform::Sprite& car = *f.CarBody;
  car.position.x += DelTime * p.OriginSpeed * 1.2f;
  if (car.position.x >= p.OriginXCoord) {
    car.position.x = p.OriginXCoord;
    Game.PlayMode = _pmPlay;
    p.CurrentSpeed = p.OriginSpeed;
  }
  p.SpinWheels(DelTime);
  p.CorrectWheels();
}

}  // namespace

void TPlayObject::ProceedAllMoving(float DelTime) {
  switch (Game.PlayMode) {
    case _pmPlay:
      Drive(*this, DelTime);
      break;
    case _pmDead:
      Crash(*this, DelTime);
      break;
    case _pmWon:
      DriveOff(*this, DelTime);
      break;
    case _pmAppear:
      DriveIn(*this, DelTime);
      break;
    case _pmNone:
    case _pmPause:
      break;  // a paused race is frozen
  }
}

// The held race controls: jump, forward, drift back, brake.
void PollRaceControls() {
  TForm1& f = *Form1;
  const platform::Host& Window = f.Window;
  platform::Sprite* CarBody = f.CarBody;
  TPlayObject& p = Game.PlayObject;
  const float OX = p.OriginXCoord;
  const float OS = p.OriginSpeed;
  const int twice_div_ten = 2 * DivTen;
  const auto apply_speed = [&] {
    p.CurrentSpeed = OS + (CarBody->position.x - OX) * OS / static_cast<float>(twice_div_ten);
  };
  // A control's keys are the player's (PlayerSettings); the mouse buttons, the touch buttons and
  // the gamepad's A and triggers keep their roles.
  const auto keys_held = [&Window](Control control) {
    for (const int key : PlayerSettings.keys[static_cast<int>(control)])
      if (key != 0 && Window.IsKeyDown(key)) return true;
    return false;
  };
  using namespace platform::vk;
  const bool jump_held = keys_held(Control::kJump) || Window.IsKeyDown(VK_LBUTTON) ||
                         Window.IsKeyDown(kPadA) || p.JumpFingers != 0;
  const bool forward_held = keys_held(Control::kFaster) || Window.IsKeyDown(VK_RBUTTON) ||
                            Window.IsKeyDown(kPadRightTrigger) || p.FasterFingers != 0;
  const bool brake_held =
      keys_held(Control::kBrake) || Window.IsKeyDown(kPadLeftTrigger) || p.BrakeFingers != 0;

  if (!p.inJump && jump_held) {
    p.Jump();
    f.SoundPlay("jump");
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
  if (brake_held && X > OX) {
    X -= 1.4f * FORWARDSPEED * DTime;
    if (X <= OX) X = OX;
    apply_speed();
  }
}

}  // namespace brumvik

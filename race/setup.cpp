// Entering the race: a new game of three lives at level 1, the race screen laid out from the
// viewport size, the car just beyond the left edge, ready to drive in.
#include <algorithm>

#include "core/constants.h"
#include "core/form.h"
#include "core/layout.h"
#include "core/my_game.h"
#include "race/race.h"

namespace brumvik {

namespace {

// The thumb buttons in the lower corners, as big as fits beside the car at its nearer home (a
// fifth of the way in, where it comes back after a crash), or else below it; the pause button
// in the top-right corner under the life icons, no bigger. The car is placed; the life icons are
// laid out.
void LayOutTouchControls() {
  TForm1& f = *Form1;
  const auto [W, H, D] = LayoutNow();
  const platform::Sprite &car = *f.CarBody, &rear = *f.RearWheel, &front = *f.ForwWheel;
  const double margin = H / 50.0;
  const double car_left = W / 5.0 - car.width / 2.0;
  const double car_bottom =
      std::max({car.position.y + car.height / 2.0, rear.position.y + rear.height / 2.0,
                front.position.y + front.height / 2.0});
  const double beside = car_left - 2 * margin, below = H - car_bottom - 2 * margin;
  const double size = std::clamp(std::max(beside, below), 0.0, H * 0.22);
  platform::Sprite &brake = *f.TouchBrake, &faster = *f.TouchFaster, &pause = *f.TouchPause;
  SizeByWidth(brake, size, 1.0);
  SizeLike(faster, brake);
  brake.position = {real(margin + size / 2), real(H - margin - size / 2)};
  faster.position = {real(W - margin - size / 2), brake.position.y};
  SizeByWidth(pause, std::min(H * 0.12, size), 1.0);
  const platform::Sprite& life1 = *f.LifeIcon(1);
  pause.position = {real(W - margin) - pause.width / 2,
                    life1.position.y + life1.height / 2 + real(margin) + pause.height / 2};
}

}  // namespace

void EnterPlay() {
  TForm1& f = *Form1;
  const auto [W, H, D] = LayoutNow();
  TPlayObject& p = Game.PlayObject;
  const int car = Game.SelectObject.SelectIndex;
  // A finger left on the screen when a race ended holds nothing in the next one.
  p.JumpFingers = 0;
  p.FasterFingers = 0;
  p.BrakeFingers = 0;

  f.PauseDummy->visible = false;
  f.SceneClouds->visible = true;
  Game.GameModeTimer = 0;
  Game.Score = 0;
  Game.Level = 1;
  Game.Lifes = MAXLIFES;
  p.inJump = false;

  // Two road pieces side by side, the second just right of the screen.
  platform::Sprite &road = *f.Road1, &road2 = *f.Road2;
  road.position = {real(W / 2.0), real(H / 10.0 * 8.3)};
  road.width = real(W);
  road.height = real(H / 5.0);
  road2.position = {road.position.x + real(W), road.position.y};
  road2.height = road.height;
  road2.width = road.width;

  p.PlaceCarAtHome(real(W / 4.2));
  p.OriginSpeed = STARTSPEED;
  p.CurrentSpeed = STARTSPEED;

  p.InitDomiki();
  p.DistToGenerateDomik = 0;
  p.DistancePassed = 0;
  p.InitRocks();
  p.BonusCloud.DelAll();  // nothing left of an earlier race

  // Life icons in the top-right corner, right to left.
  platform::Sprite &life1 = *f.LifeIcon(1), &life2 = *f.LifeIcon(2), &life3 = *f.LifeIcon(3);
  life1.width = real(H / 10.0);
  life1.height = life1.width;
  life1.position = {real(W) - life1.width / 2, life1.height / 2};
  for (platform::Sprite* icon : {&life2, &life3}) {
    icon->width = life1.width;
    icon->height = life1.height;
  }
  life2.position = {life1.position.x - life1.width, life1.position.y};
  life3.position = {life2.position.x - life1.width, life1.position.y};
  for (platform::Sprite* icon : {&life1, &life2, &life3}) icon->visible = true;

  ShowScore();
  f.HudScore->position = {10, 4};
  f.Grass->width = real(W);
  f.Grass->height = road.height * 2;
  f.Grass->position = {real(W / 2.0), road.position.y};

  p.InitCarCollisionCircles();
  f.AnyKey->visible = false;
  Game.PlayMode = _pmAppear;
  f.CarBody->position.x = -f.CarBody->width / 2;  // just out of sight

  // The finish flag, one level's distance ahead of the car's home.
  p.DistanceToPass = DISTTOPASS;
  platform::Sprite& finish = *f.Finish;
  finish.position = {p.DistanceToPass + p.OriginXCoord, road.position.y};
  finish.height = road.height;
  finish.width = finish.height;

  // The distance bar, its bottom level with the life icons', and the car marker at its left.
  platform::Sprite &bar = *f.Distance, &marker = *f.DistCar;
  bar.width = real(W * 0.46);
  bar.height = bar.width / 8;
  bar.position = {real(W / 2.0), life1.position.y + life1.height / 2 - bar.height / 2};
  marker.material = car != 0 ? f.selCarOrange : f.selCarGreen;
  marker.width = 0.7f * bar.height;
  marker.height = marker.width;
  marker.position = {bar.position.x - bar.width / 2, bar.position.y + 0.15f * marker.height};

  SetDecimal(f.LevelNum->text, Game.Level);
  f.LevelNum->position = {real(W / 2.0), f.HudScore->position.y};
  p.BonusesCollected = 0;

  LayOutTouchControls();
  ShowTouchControls();
}

}  // namespace brumvik

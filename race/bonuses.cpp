// Bonuses: fruit floating above the road in short chains, paced by road distance, caught for
// 50 points; every hundredth of a game brings 1000 points and, below three lives, a life.
// The sprites are the race's bonus pool (race/bonus_pool.cpp).
#include <algorithm>
#include <cmath>

#include "core/form.h"
#include "core/my_game.h"
#include "race/race.h"

namespace brumvik {

namespace {

constexpr MaterialField kFruit[] = {&TForm1::texBonus1, &TForm1::texBonus2, &TForm1::texBonus3};

bool Caught(const TBonus& b) { return b.material == Form1->plus50; }

}  // namespace

void RemoveAllBonuses() { Game.PlayObject.Bonuses.RemoveAll(); }

void TBonusCloud::CreateNew() {
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width, H = f.GLSceneViewer1.Height;
  TPlayObject& p = Game.PlayObject;
  if (static_cast<float>(W) >= p.DistanceToPass - p.DistancePassed) return;  // the finish is near
  TBonus& b = p.Bonuses.Add();
  // A band an eighth of the window high, its lowest point a little below the middle.
  const double FH = f.Height();
  b.OriginY = static_cast<float>(FH / 16 - Random(static_cast<int>(FH / 8)) + FH / 2.05);
  b.width = static_cast<float>(H / 10.0);
  b.height = b.width;
  b.CollisionRadius = b.width / 2;
  b.position = {static_cast<float>(W) + b.width / 2, b.OriginY};
  b.Fase = 0;
  b.material = f.*kFruit[Random(3)];
  b.BonusType = _bScore;
}

void TBonusCloud::DelAll() {
  RemoveAllBonuses();
  // As many sprites as can be on the road at once, made now rather than while driving: a
  // bonus lives for W plus its width of road, and bonuses come at least H / 7 apart.
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width, H = std::max(f.GLSceneViewer1.Height, 1);
  const size_t most = static_cast<size_t>((W + H / 10.0) / (H / 7.0)) + 2;
  Game.PlayObject.Bonuses.Reserve(most);
  DistToNextChain = static_cast<float>(Random(300) + 300);
  DistToNext = 0;
  ToMake = 0;
}

void TBonusCloud::Proceed(float DelTime) {
  TForm1& f = *Form1;
  const float H = static_cast<float>(f.GLSceneViewer1.Height);
  const float v = Game.PlayObject.CurrentSpeed;
  TBonusPool& bonuses = Game.PlayObject.Bonuses;
  // From the last to the first, so removing one does not skip another.
  for (size_t i = bonuses.Live().size(); i-- > 0;) {
    TBonus& b = *bonuses.Live()[i];
    b.position.x -= v * DelTime;
    if (!Caught(b)) {
      b.position.y = b.OriginY + 50 * std::sin(b.Fase);  // 50 pixels either way on any screen
    } else {
      b.position.y -= H / 4 * DelTime;  // the "+50" rises
    }
    b.Fase += 10 * DelTime;
    if (b.position.x + b.width / 2 < 0) bonuses.Remove(i);
  }

  if (DistToNextChain > 0) {
    DistToNextChain -= v * DelTime;
    if (DistToNextChain <= 0) {
      DistToNextChain = 0;
      ToMake = Random(5) + 1;
      DistToNext = H / 7;  // a lead-in before the first
    }
  } else if (DistToNext > 0) {
    DistToNext -= v * DelTime;
    if (DistToNext <= 0) DistToNext = 0;
  } else if (ToMake > 0) {
    CreateNew();  // makes nothing near the finish, yet the chain counts down
    --ToMake;
    if (ToMake > 0) DistToNext = H / 7;
  } else {
    DistToNextChain = static_cast<float>(Random(500) + 400);
  }
}

void TPlayObject::DoBonusCollisions() {
  TForm1& f = *Form1;
  const platform::Vec2 car = f.CarBody->position;
  for (size_t i = Bonuses.Live().size(); i-- > 0;) {
    TBonus& b = *Bonuses.Live()[i];
    bool hit = false;
    for (const TCollisionCircle& c : CarCollisionCircles) {
      hit = CirclesMeet(car.x + c.X, car.y + c.Y, c.Radius, b.position.x, b.position.y,
                        b.CollisionRadius);
      if (hit) break;
    }
    if (!hit || Caught(b) || b.BonusType != _bScore) continue;
    Game.Score += 50;
    ShowScore();
    b.material = f.plus50;
    f.SoundPlay("bonus");
    if (++BonusesCollected == 100) {
      BonusesCollected = 0;
      AddLife();
    }
  }
}

void AddLife() {
  Game.Score += 1000;
  ShowScore();
  Form1->SoundPlay("nameentered");
  if (Game.Lifes > 2) return;  // one life per icon
  ++Game.Lifes;
  for (int n = 1; n <= 3; ++n)
    if (Game.Lifes > n - 1) Form1->LifeIcon(n)->visible = true;
}

}  // namespace brumvik

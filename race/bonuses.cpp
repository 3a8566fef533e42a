// Bonuses: fruit floating above the road in short chains, paced by road distance, caught for
// 50 points; every hundredth of a game brings 1000 points and, below three lives, a life.
// The sprites taken off the road are kept and serve again, so bonuses coming and going do not
// allocate once a few have been made.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/form.h"
#include "core/my_game.h"
#include "platform/material_library.h"
#include "race/race.h"

namespace brumvik {

namespace {

constexpr MaterialField kFruit[] = {&TForm1::texBonus1, &TForm1::texBonus2, &TForm1::texBonus3};

TBonus& BonusAt(size_t i) { return static_cast<TBonus&>(*Form1->BonusDummy->child(i)); }

// A bonus added as the last child of BonusDummy, fresh as a new sprite.
TBonus& NewBonus() {
  TForm1& f = *Form1;
  std::unique_ptr<TBonus> bonus;
  if (f.SpareBonuses.empty()) {
    bonus = std::make_unique<TBonus>();
  } else {
    bonus = std::move(f.SpareBonuses.back());
    f.SpareBonuses.pop_back();
    // CreateNew sets the rest.
    bonus->visible = true;
    bonus->rotation = 0;
  }
  return *f.BonusDummy->Add(std::move(bonus));
}

void RemoveBonus(TBonus& bonus) {
  std::unique_ptr<platform::Node> node = Form1->BonusDummy->DetachChild(&bonus);
  Form1->SpareBonuses.emplace_back(static_cast<TBonus*>(node.release()));
}

bool Caught(const TBonus& b) { return b.material == Form1->plus50; }

}  // namespace

void RemoveAllBonuses() {
  platform::Group& bonuses = *Form1->BonusDummy;
  for (size_t i = bonuses.child_count(); i-- > 0;) RemoveBonus(BonusAt(i));
}

void TBonusCloud::CreateNew() {
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width, H = f.GLSceneViewer1.Height;
  const TPlayObject& p = Game.PlayObject;
  if (static_cast<float>(W) >= p.DistanceToPass - p.DistancePassed) return;  // the finish is near
  TBonus& b = NewBonus();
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
  f.BonusDummy->ReserveChildren(most);
  f.SpareBonuses.reserve(most);
  while (f.SpareBonuses.size() < most) f.SpareBonuses.push_back(std::make_unique<TBonus>());
  DistToNextChain = static_cast<float>(Random(300) + 300);
  DistToNext = 0;
  ToMake = 0;
}

void TBonusCloud::Proceed(float DelTime) {
  TForm1& f = *Form1;
  const float H = static_cast<float>(f.GLSceneViewer1.Height);
  const float v = Game.PlayObject.CurrentSpeed;
  // From the last to the first, so removing one does not skip another.
  for (size_t i = f.BonusDummy->child_count(); i-- > 0;) {
    TBonus& b = BonusAt(i);
    b.position.x -= v * DelTime;
    if (!Caught(b)) {
      b.position.y = b.OriginY + 50 * std::sin(b.Fase);  // 50 pixels either way on any screen
    } else {
      b.position.y -= H / 4 * DelTime;  // the "+50" rises
    }
    b.Fase += 10 * DelTime;
    if (b.position.x + b.width / 2 < 0) RemoveBonus(b);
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
  for (size_t i = f.BonusDummy->child_count(); i-- > 0;) {
    TBonus& b = BonusAt(i);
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

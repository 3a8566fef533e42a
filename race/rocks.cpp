// Rocks: three sprites placed on the road at the right edge, paced by time, recycled once
// they have left on the left.
#include <algorithm>

#include "core/form.h"
#include "core/my_game.h"
#include "race/race.h"

namespace brumvik {

namespace {
// Random(n) / 10, a real division, as seconds.
float Tenths(int n) { return static_cast<float>(Random(n) / 10.0); }
}  // namespace

void TPlayObject::InitRocks() {
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width, H = f.GLSceneViewer1.Height;
  Rocks.FreeAll();
  for (int i = 1; i <= 3; ++i) {
    platform::Sprite& rock = Rocks.Sprite(i);
    rock.position = {static_cast<float>(W + 5000), 0};
    rock.height = static_cast<float>(H / 5.5);
    rock.width = rock.height;
  }
  TimeToGenerateRock = Tenths(30) + 2;
  LastGeneratedRock = -1;
  // The wide lower body of the picture, and its narrower top, in 256ths of the rock's size.
  const platform::Sprite& rock = Rocks.Sprite(1);
  RocksCollisionCircle[0] = {0, 45.0f / 256 * rock.height, 100.0f / 256 * rock.width};
  RocksCollisionCircle[1] = {-12.0f / 256 * rock.height, -55.0f / 256 * rock.height,
                             61.5f / 256 * rock.width};
}

int TPlayObject::GenerateRock() {
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width;
  if (!WithRocks) return -1;
  if (static_cast<float>(W) >= DistanceToPass - DistancePassed) return -1;  // the finish is near
  const int i = Rocks.Take();
  if (i < 0) return -1;
  platform::Sprite& rock = Rocks.Sprite(i);
  rock.position = {static_cast<float>(W) + rock.width / 2, f.Road1->position.y - rock.height / 2};
  LastGeneratedRock = i;
  return i;
}

void TPlayObject::ProceedRocks(float DelTime) {
  if (TimeToGenerateRock > 0) {
    TimeToGenerateRock -= DelTime;
    if (TimeToGenerateRock <= 0) TimeToGenerateRock = 0;
  }
  for (int i = 1; i <= 3; ++i) {
    if (!Rocks.InUse[i]) continue;
    platform::Sprite& rock = Rocks.Sprite(i);
    rock.position.x -= CurrentSpeed * DelTime;
    if (rock.position.x + rock.width / 2 < 0) {
      rock.position.x = 5000;  // parked out of reach
      Rocks.InUse[i] = false;
    }
  }
  if (TimeToGenerateRock == 0 && Rocks.AnyFree()) {
    GenerateRock();
    // The timer restarts whether or not a rock came: shorter gaps at higher levels.
    const int LevRnd = std::max(25 - Game.Level, 5);
    TimeToGenerateRock = static_cast<float>(Random(LevRnd) / 10.0 + (Game.Level / 10.0 + 1));
  }
}

}  // namespace brumvik

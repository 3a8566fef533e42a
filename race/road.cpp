// The road's two pieces leapfrogging each other, the finish flag and the progress marker
// riding with them, and the row of houses, flowers, a man and trees along the road: six
// sprites placed at the right edge, paced by road distance, recycled once they have left.
#include <cmath>

#include "core/form.h"
#include "core/my_game.h"
#include "race/race.h"

namespace brumvik {

void TPlayObject::ProceedRoad(float DelTime) {
  TForm1& f = *Form1;
  const float W = static_cast<float>(f.GLSceneViewer1.Width);
  // The leader is the piece further left (the second one when they are level).
  const bool first_leads = f.Road2->position.x > f.Road1->position.x;
  platform::Sprite& leader = first_leads ? *f.Road1 : *f.Road2;
  platform::Sprite& follower = first_leads ? *f.Road2 : *f.Road1;
  leader.position.x -= CurrentSpeed * DelTime;
  // Re-attached every frame, so no seam opens and no overlap builds up.
  follower.position.x = leader.position.x + W;
  if (leader.position.x <= -W / 2) leader.position.x = follower.position.x + W;
  f.Finish->position.x -= CurrentSpeed * DelTime;
  const platform::Sprite& bar = *f.Distance;
  f.DistCar->position.x =
      bar.position.x - bar.width / 2 + bar.width * (DistancePassed / DistanceToPass) * 0.99f;
}

void TPlayObject::InitDomiki() {
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width;
  Domiki.FreeAll();
  for (int i = 1; i <= 6; ++i) Domiki.Sprite(i).position = {static_cast<float>(W + 5000), 0};
  // Side by side from a random margin, with random gaps. Once every slot is taken only gaps
  // are added; on a window under 20 pixels wide gaps cannot grow, so the fill stops there.
  int Iks = Random(DivTen);
  while (Iks < W) {
    const int n = GenerateDomik();
    if (n > 0) {
      platform::Sprite& item = Domiki.Sprite(n);
      item.position.x = static_cast<float>(Iks) + item.width / 2;
      Iks += static_cast<int>(std::nearbyint(item.width));  // ties to even
    } else if (DivTen <= 1) {
      break;
    }
    Iks += Random(DivTen);
  }
}

namespace {

constexpr MaterialField kHouses[] = {&TForm1::texHouse1, &TForm1::texHouse2, &TForm1::texHouse3,
                                     &TForm1::texHouse4, &TForm1::texHouse5, &TForm1::texHouse6,
                                     &TForm1::texHouse7, &TForm1::texHouse8};

// Draws what the item shows and its size, in the order kind, picture, width, height.
void Dress(platform::Sprite& item, int H) {
  const int HeightTen = static_cast<int>(H / 5.75);
  const int Half = HeightTen / 2;
  const double T = HeightTen;
  const auto size = [&item](double width, double height) {
    item.width = static_cast<float>(width);
    item.height = static_cast<float>(height);
  };
  switch (const int kind = Random(6)) {
    case 0:
    case 1: {  // a house: the first four pictures or the last four
      item.material = Form1->*kHouses[Random(4) + 4 * kind];
      const int w = Random(HeightTen);
      size(w + 2 * T, Random(HeightTen) + 3 * T);
      break;
    }
    case 2:
    case 3: {
      item.material = kind == 2 ? Form1->texFlower1 : Form1->texFlower2;
      const int w = Random(Half);
      size(w + T, Random(Half) + T / 2);
      break;
    }
    case 4: {
      item.material = Form1->texMan;
      const double w = Random(Half) + T;
      size(w, static_cast<float>(w) / 2);
      break;
    }
    default: {
      item.material = Form1->texDerevo;
      const int w = Random(Half);
      size(w + 3 * T, Random(Half) + 1.5 * T);
      break;
    }
  }
}

}  // namespace

int TPlayObject::GenerateDomik() {
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width, H = f.GLSceneViewer1.Height;
  const int i = Domiki.Take();
  if (i < 0) return -1;
  platform::Sprite& item = Domiki.Sprite(i);
  Dress(item, H);
  LastGeneratedDomik = i;
  // Its left edge on the right border, its foot a little above the road's top edge.
  const platform::Sprite& road = *f.Road1;
  item.position = {
      static_cast<float>(W) + item.width / 2,
      static_cast<float>(road.position.y - road.height / 2 - H / 30.0 - item.height / 2)};
  return i;
}

void TPlayObject::ProceedDomiki(float DelTime) {
  TForm1& f = *Form1;
  const float W = static_cast<float>(f.GLSceneViewer1.Width);
  if (DistToGenerateDomik > 0) {
    DistToGenerateDomik -= CurrentSpeed * DelTime;
    if (DistToGenerateDomik <= 0) {
      DistToGenerateDomik = 0;
      GenerateDomik();
    }
  }
  // Once the newest item is all on screen, a gap of road before the next.
  const platform::Sprite* last = Domiki.Find(LastGeneratedDomik);
  if (DistToGenerateDomik == 0 && last && last->position.x + last->width / 2 <= W)
    DistToGenerateDomik = static_cast<float>(Random(DivTen / 2));
  for (int i = 1; i <= 6; ++i) {
    if (!Domiki.InUse[i]) continue;
    platform::Sprite& item = Domiki.Sprite(i);
    item.position.x -= CurrentSpeed * DelTime;
    if (item.position.x + item.width / 2 < 0) Domiki.InUse[i] = false;  // off screen till reused
  }
}

}  // namespace brumvik

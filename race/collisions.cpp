// Hits are found with circles: three on the car, two on every rock.
#include "core/constants.h"
#include "core/form.h"
#include "core/my_game.h"
#include "race/race.h"

namespace brumvik {

namespace {

// The car's circles in 256ths of the body's height (body-picture pixels): x, y, radius.
constexpr float kGreenCircles[3][3] = {{-18, -20, 90}, {-122, 58, 61}, {120, 54, 55}};
constexpr float kOrangeCircles[3][3] = {{5, -14, 97}, {-80, 67, 83}, {66, 67, 89}};

}  // namespace

void TPlayObject::InitCarCollisionCircles() {
  const auto& rows = Game.SelectObject.SelectIndex == 0 ? kGreenCircles : kOrangeCircles;
  const float h = Form1->CarBody->height;
  for (int i = 0; i < 3; ++i) {
    CarCollisionCircles[i].X = rows[i][0] / 256 * h;
    CarCollisionCircles[i].Y = rows[i][1] / 256 * h;
    CarCollisionCircles[i].Radius = rows[i][2] / 256 * h;
  }
}

// The first car circle that meets anything decides; among the rocks it meets, the highest
// number. Free rocks are parked far to the right, so every sprite can be tested.
int TPlayObject::CheckRockCollisions() const {
  const platform::Vec2 car = Form1->CarBody->position;
  int result = -1;
  for (int i = 0; i < 3 && result < 0; ++i) {
    const TCollisionCircle& c = CarCollisionCircles[i];
    for (int r = 1; r <= 3; ++r) {
      const platform::Vec2 rock = Rocks.Sprite(r).position;
      for (const TCollisionCircle& k : RocksCollisionCircle) {
        if (CirclesMeet(car.x + c.X, car.y + c.Y, c.Radius, rock.x + k.X, rock.y + k.Y, k.Radius))
          result = r;
      }
    }
  }
  return result;
}

void TPlayObject::ShowCollisions() const {
  TForm1& f = *Form1;
  if (!VISUALCOLLISIONS) {
    if (f.CollisionDummy->visible) f.CollisionDummy->visible = false;
    return;
  }
  const auto show = [](platform::Sprite& mark, const platform::Sprite& on,
                       const TCollisionCircle& c) {
    mark.position = {on.position.x + c.X, on.position.y + c.Y};
    mark.width = 2 * c.Radius;
    mark.height = 2 * c.Radius;
  };
  platform::Sprite* car_marks[3] = {f.Coll1, f.Coll2, f.Coll3};
  platform::Sprite* rock_marks[2][3] = {{f.Coll4, f.Coll5, f.Coll6},
                                        {f.Coll41, f.Coll51, f.Coll61}};
  for (int i = 0; i < 3; ++i) show(*car_marks[i], *f.CarBody, CarCollisionCircles[i]);
  for (int k = 0; k < 2; ++k)
    for (int r = 1; r <= 3; ++r)
      show(*rock_marks[k][r - 1], Rocks.Sprite(r), RocksCollisionCircle[k]);
}

}  // namespace brumvik

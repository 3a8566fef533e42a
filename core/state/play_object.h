// The state of a running race; its operations are race/'s, one file per topic.
#pragma once

#include "core/state/bonuses.h"
#include "core/state/fields.h"
#include "core/state/pools.h"

namespace brumvik {

// A circle carried by a sprite: offset of its centre from the sprite's centre, and radius.
// clang-format off
#define TCOLLISIONCIRCLE_FIELDS(F) /* F, not X: X is a field */ \
  F(float, X, 0)                                                  \
  F(float, Y, 0)                                                  \
  F(float, Radius, 0)
// clang-format on

struct TCollisionCircle {
  TCOLLISIONCIRCLE_FIELDS(BRUMVIK_FIELD)
};

// Two circles meet when the squared distance of their centres is at most the sum of their
// squared radii (not the square of the sum: the game's circles are that forgiving).
inline bool CirclesMeet(float x1, float y1, float r1, float x2, float y2, float r2) {
  const float dx = x1 - x2, dy = y1 - y2;
  return dx * dx + dy * dy <= r1 * r1 + r2 * r2;
}

using TRocksCircles = TCollisionCircle[2];
using TCarCircles = TCollisionCircle[3];

// The bonus pool is not in the list: its sprites are scene nodes, printed as BonusDummy's.
// clang-format off
#define TPLAYOBJECT_FIELDS(X)                                                                   \
  X(int, PauseMenuIndex, 0)      /* 0 continue, 1 leave the race */                           \
  X(bool, inJump, false)                                                                        \
  /* the car's resting y: base line of the jump and of the crash fall */                       \
  X(float, OriginYCoord, 0)                                                                     \
  X(float, OriginXCoord, 0)      /* the car's home x */                                       \
  X(float, OriginSpeed, 0)       /* road speed of the level, pixels per second */             \
  X(float, CurrentSpeed, 0)      /* road speed now */                                         \
  X(float, JumpX, 0)             /* parameter of the jump and of the crash fall */            \
  X(TDomikiPool, Domiki, {})     /* the roadside sprites, in use while on the road */         \
  X(TRockPool, Rocks, {})        /* the rock sprites, in use while on the road */             \
  X(TRocksCircles, RocksCollisionCircle, {})                                                    \
  X(TCarCircles, CarCollisionCircles, {})                                                       \
  X(int, LastGeneratedRock, 0)                                                                  \
  X(float, TimeToGenerateRock, 0)   /* seconds until the next rock may come */                \
  X(int, LastGeneratedDomik, 0)                                                                 \
  X(float, DistToGenerateDomik, 0)  /* road pixels until the next roadside item; 0: none due */ \
  X(float, DistancePassed, 0)       /* road pixels driven in this level */                    \
  X(float, DistanceToPass, 0)       /* length of this level */                                \
  X(float, DeathTimer, 0)           /* the crash blink, seconds */                            \
  X(float, DeadMusicTimer, 0)       /* from the prompt to the music after a crash, seconds */ \
  X(TBonusCloud, BonusCloud, {})                                                                \
  X(int, BonusesCollected, 0)       /* towards the extra life of every hundredth */          \
  X(int, JumpFingers, 0)            /* fingers put down while driving, a bit each: they jump */ \
  X(int, FasterFingers, 0)          /* fingers on the touch button "faster", a bit each */     \
  X(int, BrakeFingers, 0)           /* fingers on the touch button "brake", a bit each */
// clang-format on

struct TPlayObject {
  TPLAYOBJECT_FIELDS(BRUMVIK_FIELD)
  TBonusPool Bonuses;  // the bonus sprites on the road and the spares

  // The race driver, once per frame (race/driver.cpp).
  void ProceedAllMoving(float DelTime);

  // The car (race/car.cpp).
  void CorrectWheels();
  void PutCar(float x, float y);
  // Dresses the chosen car and puts it at x on its line above the road (the orange car rides
  // higher); that place becomes its home and resting line.
  void PlaceCarAtHome(float x);
  // Both wheels turn with the road.
  void SpinWheels(float DelTime);
  void ProceedCar(float DelTime);
  void Jump();

  // Collisions (race/collisions.cpp). CheckRockCollisions: -1, or the rock hit, 1..3.
  void InitCarCollisionCircles();
  int CheckRockCollisions() const;
  void ShowCollisions() const;

  // Lives and pause (race/lives.cpp).
  void DecLife();
  void Pause(bool isPause);

  // Road and roadside (race/road.cpp). GenerateDomik: the slot used, 1..6, or -1.
  void ProceedRoad(float DelTime);
  void InitDomiki();
  int GenerateDomik();
  void ProceedDomiki(float DelTime);

  // Rocks (race/rocks.cpp). GenerateRock: the slot used, 1..3, or -1.
  void InitRocks();
  int GenerateRock();
  void ProceedRocks(float DelTime);

  // Bonuses (race/bonuses.cpp).
  void DoBonusCollisions();
};

}  // namespace brumvik

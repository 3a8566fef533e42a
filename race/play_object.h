// The state of a running race.
#pragma once

#include "race/bonuses.h"

// A circle carried by a sprite: offset of its centre from the sprite's centre, and radius.
struct TCollisionCircle {
  float X = 0;
  float Y = 0;
  float Radius = 0;
};

struct TPlayObject {
  int PauseMenuIndex = 0;  // 0 continue, 1 leave the race
  bool inJump = false;
  float OriginYCoord = 0;  // the car's resting y
  float OriginXCoord = 0;  // the car's home x
  float OriginSpeed = 0;   // road speed of the level
  float CurrentSpeed = 0;  // road speed now
  float JumpX = 0;         // parameter of the jump and of the crash fall
  bool Domiki[7] = {};     // houses in use, 1..6
  bool Rocks[4] = {};      // rocks on the road, 1..3
  TCollisionCircle RocksCollisionCircle[2];
  TCollisionCircle CarCollisionCircles[3];
  int LastGeneratedRock = 0;
  float TimeToGenerateRock = 0;
  int LastGeneratedDomik = 0;
  float DistToGenerateDomik = 0;
  float DistancePassed = 0;
  float DistanceToPass = 0;
  float DeathTimer = 0;
  float DeadMusicTimer = 0;
  TBonusCloud BonusCloud;
  int BonusesCollected = 0;

  // Starts a jump.
  void Jump();
  // Per frame during a race.
  void ProceedAllMoving(float DelTime);
};

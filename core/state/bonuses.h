// Bonuses floating above the road in short chains; their operations are in race/bonuses.cpp.
#pragma once

#include "platform/scene.h"

namespace brumvik {

enum TBonusType { _bScore, _bBoost, _bLife };

// A bonus on screen: a sprite under BonusDummy that bobs about OriginY until it is caught.
class TBonus : public platform::Sprite {
 public:
  TBonus() : platform::Sprite(std::string()) {}

  float OriginY = 0;  // centre line of the bob
  TBonusType BonusType = _bScore;
  float Fase = 0;  // phase of the bob, radians
  float CollisionRadius = 0;
};

struct TBonusCloud {
  float DistToNextChain = 0;  // road pixels before the next chain; 0: no countdown
  float DistToNext = 0;       // road pixels before the chain's next bonus; 0: none pending
  int ToMake = 0;             // bonuses of the chain still to make

  // One bonus just beyond the right edge, unless the finish is near.
  void CreateNew();
  // Removes every bonus and waits for a first chain again.
  void DelAll();
  // Moves the bonuses, removes those gone past the left edge and paces the chains.
  void Proceed(float DelTime);
};

}  // namespace brumvik

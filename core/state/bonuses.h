// Bonuses floating above the road in short chains; their operations are in race/bonuses.cpp.
#pragma once

#include "core/state/fields.h"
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

// clang-format off
#define TBONUSCLOUD_FIELDS(X)                                                                     \
  X(float, DistToNextChain, 0)  /* road pixels before the next chain; 0: no countdown */          \
  X(float, DistToNext, 0)       /* road pixels before the chain's next bonus; 0: none pending */  \
  X(int, ToMake, 0)             /* bonuses of the chain still to make */
// clang-format on

struct TBonusCloud {
  TBONUSCLOUD_FIELDS(BRUMVIK_FIELD)

  // One bonus just beyond the right edge, unless the finish is near.
  void CreateNew();
  // Removes every bonus and waits for a first chain again.
  void DelAll();
  // Moves the bonuses, removes those gone past the left edge and paces the chains.
  void Proceed(float DelTime);
};

}  // namespace brumvik

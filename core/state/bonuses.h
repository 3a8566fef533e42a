// Bonuses floating above the road in short chains; their operations are in race/bonuses.cpp,
// their pool's in race/bonus_pool.cpp.
#pragma once

#include <memory>
#include <vector>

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

// The bonus sprites. Those on the road are children of BonusDummy, drawn from there and listed
// here in the same order; those taken off are kept as spares and serve as the next ones, so
// bonuses coming and going do not allocate once a few have been made.
class TBonusPool {
 public:
  // The group the bonuses on the road belong to (BonusDummy), handed over when the form is
  // bound. The list starts empty: the sprites on it were the scene's. Unbind forgets both when
  // the scene goes.
  void Bind(platform::Group* group) {
    group_ = group;
    live_.clear();
  }
  void Unbind() { Bind(nullptr); }
  const platform::Group* Group() const { return group_; }

  // The bonuses on the road, oldest first.
  const std::vector<TBonus*>& Live() const { return live_; }
  size_t Spares() const { return spares_.size(); }

  // Room for `most` bonuses on the road, and spares made up to that many.
  void Reserve(size_t most);
  // A bonus added after the others on the road, fresh as a new sprite; a spare when there is
  // one.
  TBonus& Add();
  // Takes the i-th bonus on the road off into the spares; the others keep their order.
  void Remove(size_t i);
  // Takes every bonus off the road, the newest first.
  void RemoveAll();

 private:
  platform::Group* group_ = nullptr;
  std::vector<TBonus*> live_;
  std::vector<std::unique_ptr<TBonus>> spares_;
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

// The race's sprites and their pools: a fixed pool of N numbered sprites each free or in use for
// the rocks and the items along the road, and the bonuses with their pool (its operations are
// in race/bonus_pool.cpp). The sprites are the scene's; the form hands them over when it is
// bound.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace brumvik {

template <int N>
class TSpritePool {
 public:
  bool InUse[N + 1] = {};  // sprite i in use (index 0 unused)

  // The scene's sprites 1..N, in order; Unbind forgets them when their scene goes.
  void Bind(platform::Sprite* const (&sprites)[N]) {
    for (int i = 0; i < N; ++i) sprites_[i] = sprites[i];
  }
  void Unbind() {
    for (platform::Sprite*& s : sprites_) s = nullptr;
  }

  // Sprite i, 1..N.
  platform::Sprite& Sprite(int i) const { return *sprites_[i - 1]; }
  // Sprite i, or nullptr for a number outside 1..N.
  platform::Sprite* Find(int i) const { return 1 <= i && i <= N ? sprites_[i - 1] : nullptr; }

  // Marks the lowest free number in use and returns it; -1 when all are in use.
  int Take() {
    for (int i = 1; i <= N; ++i) {
      if (InUse[i]) continue;
      InUse[i] = true;
      return i;
    }
    return -1;
  }
  bool AnyFree() const {
    for (int i = 1; i <= N; ++i)
      if (!InUse[i]) return true;
    return false;
  }
  void FreeAll() {
    for (int i = 1; i <= N; ++i) InUse[i] = false;
  }

 private:
  platform::Sprite* sprites_[N] = {};
};

using TRockPool = TSpritePool<3>;    // Rock1..3 under PlayRockDummy
using TDomikiPool = TSpritePool<6>;  // Domiki1..6 under PlayBackDummy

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

}  // namespace brumvik

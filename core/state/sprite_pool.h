// A fixed pool of N scene sprites numbered 1..N, each free or in use: the race's rocks and the
// items along the road. The sprites are the scene's; the form hands them over when it is bound.
#pragma once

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

}  // namespace brumvik

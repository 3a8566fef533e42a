// The pacing of the bonuses floating above the road in short chains; its operations are in
// race/bonuses.cpp. The bonus sprites and their pool are in pools.h.
#pragma once

#include "core/state/fields.h"

namespace brumvik {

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

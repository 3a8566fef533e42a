// Bonuses floating above the road in short chains.
#pragma once

struct TBonusCloud {
  float DistToNextChain = 0;  // road pixels before the next chain; 0: no countdown
  float DistToNext = 0;       // road pixels before the chain's next bonus; 0: none pending
  int ToMake = 0;             // bonuses of the chain still to make
};

// The car selection's record: its operations are the selection screen's (screens/select.cpp).
#pragma once

#include "core/state/fields.h"

namespace brumvik {

// clang-format off
#define TSELECTOBJECT_FIELDS(X)                                 \
  X(float, Width, 0)          /* base size of a car picture */  \
  X(float, Height, 0)                                           \
  X(int, CarPulseDir, 0)      /* 1 growing, 0 shrinking */      \
  X(float, CarPulseScale, 0)                                    \
  X(int, SelectIndex, 0)      /* 0 green, 1 orange */           \
  X(bool, KeyPressed, false)  /* key lock */                    \
  X(float, KeyTimer, 0)
// clang-format on

struct TSelectObject {
  TSELECTOBJECT_FIELDS(BRUMVIK_FIELD)

  // Per frame while the car selection is shown: the pulse, then the key lock.
  void Proceed(float DelTime);
  // Swells and shrinks the chosen car between 0.95 and 1.2 of its base size.
  void PulseCar(float DelTime);
  // Chooses car idx, wrapping out-of-range values, and highlights its frame.
  void SetSelectPos(int idx);
};

}  // namespace brumvik

// The title menu's record: its operations are the title screen's (screens/title.cpp).
#pragma once

#include "core/state/fields.h"

namespace brumvik {

// clang-format off
#define TTITLEOBJECT_FIELDS(X)                                          \
  X(float, Width, 0)            /* base size of the title lettering */  \
  X(float, Height, 0)                                                   \
  X(int, TitlePulseDir, 0)      /* 1 growing, 0 shrinking */            \
  X(float, TitlePulseScale, 0)                                          \
  X(int, MenuIndex, 0)          /* 0 play, 1 records, 2 exit */         \
  X(bool, KeyPressed, false)    /* key lock */                          \
  X(float, KeyTimer, 0)                                                 \
  X(bool, GearChosen, false)    /* the pointer chose the settings button */
// clang-format on

struct TTitleObject {
  TTITLEOBJECT_FIELDS(BRUMVIK_FIELD)

  // Per frame while the title is shown: the pulse, then the key lock.
  void Proceed(float DelTime);
  // Swells and shrinks the title between 0.95 and 1.2 of its base size.
  void PulseTitle(float DelTime);
  // Chooses entry idx, wrapping out-of-range values, and puts the bar behind it.
  void SetMenuPos(int idx);
};

}  // namespace brumvik

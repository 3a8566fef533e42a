// The settings panel's record: its operations are the panel's (screens/settings_panel.cpp).
#pragma once

#include "core/state/fields.h"

namespace brumvik {

using TChosenKeys = int[2];

// clang-format off
#define TSETTINGSPANEL_FIELDS(X)                                                          \
  X(int, Row, 0)              /* the chosen row, in the panel's order of rows */          \
  X(int, PointerSide, 0)      /* where a pointer chose it: -1 "<", 1 ">", 0 the row */    \
  X(bool, Choosing, false)    /* the chosen control waits for its keys */                 \
  X(TChosenKeys, ChosenKeys, {})  /* the keys pressed while choosing, 0 for none yet */
// clang-format on

struct TSettingsPanel {
  TSETTINGSPANEL_FIELDS(BRUMVIK_FIELD)
};

}  // namespace brumvik

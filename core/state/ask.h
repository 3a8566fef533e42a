// The rocks question's record: its operations are the question screen's (screens/ask.cpp).
#pragma once

#include "core/state/fields.h"

namespace brumvik {

// clang-format off
#define TASK_FIELDS(X)                                    \
  X(int, AskMenuIndex, 0)  /* 0 with rocks, 1 without */
// clang-format on

struct TAsk {
  TASK_FIELDS(BRUMVIK_FIELD)

  // Move the choice (two answers: either toggles it), beeping.
  void DoUp();
  void DoDown();
  // Confirms the answer and starts the race.
  void DoEnter();
};

}  // namespace brumvik

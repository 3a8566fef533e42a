// The rocks question's record: its operations are the question screen's (screens/ask.cpp).
#pragma once

namespace brumvik {

struct TAsk {
  int AskMenuIndex = 0;  // 0 with rocks, 1 without

  // Move the choice (two answers: either toggles it), beeping.
  void DoUp();
  void DoDown();
  // Confirms the answer and starts the race.
  void DoEnter();
};

}  // namespace brumvik

// The question whether to ride with or without rocks.
#pragma once

struct TAsk {
  int AskMenuIndex = 0;  // 0 with rocks, 1 without

  // Move the choice (two answers: either toggles it), beeping.
  void DoUp();
  void DoDown();
  // Confirms the answer and starts the race.
  void DoEnter();
};

// The screen's entry steps and key blocks, for the table of screens. No key lock here.
void EnterAsk();
void AskKeyDown(int Key);
void AskKeyPress(char16_t Key);

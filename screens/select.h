// The car selection.
#pragma once

struct TSelectObject {
  float Width = 0;  // base size of a car picture
  float Height = 0;
  int CarPulseDir = 0;  // 1 growing, 0 shrinking
  float CarPulseScale = 0;
  int SelectIndex = 0;      // 0 green, 1 orange
  bool KeyPressed = false;  // key lock
  float KeyTimer = 0;

  // Per frame while the car selection is shown.
  void Proceed(float DelTime);
};

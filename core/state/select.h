// The car selection's record: its operations are the selection screen's (screens/select.cpp).
#pragma once

namespace brumvik {

struct TSelectObject {
  float Width = 0;  // base size of a car picture
  float Height = 0;
  int CarPulseDir = 0;  // 1 growing, 0 shrinking
  float CarPulseScale = 0;
  int SelectIndex = 0;      // 0 green, 1 orange
  bool KeyPressed = false;  // key lock
  float KeyTimer = 0;

  // Per frame while the car selection is shown: the pulse, then the key lock.
  void Proceed(float DelTime);
  // Swells and shrinks the chosen car between 0.95 and 1.2 of its base size.
  void PulseCar(float DelTime);
  // Chooses car idx, wrapping out-of-range values, and highlights its frame.
  void SetSelectPos(int idx);
};

}  // namespace brumvik

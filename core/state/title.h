// The title menu's record: its operations are the title screen's (screens/title.cpp).
#pragma once

namespace brumvik {

struct TTitleObject {
  float Width = 0;  // base size of the title lettering
  float Height = 0;
  int TitlePulseDir = 0;  // 1 growing, 0 shrinking
  float TitlePulseScale = 0;
  int MenuIndex = 0;        // 0 play, 1 records, 2 exit
  bool KeyPressed = false;  // key lock
  float KeyTimer = 0;

  // Per frame while the title is shown: the pulse, then the key lock.
  void Proceed(float DelTime);
  // Swells and shrinks the title between 0.95 and 1.2 of its base size.
  void PulseTitle(float DelTime);
  // Chooses entry idx, wrapping out-of-range values, and puts the bar behind it.
  void SetMenuPos(int idx);
};

}  // namespace brumvik

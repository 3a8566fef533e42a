// The title menu.
#pragma once

struct TTitleObject {
  float Width = 0;  // base size of the title lettering
  float Height = 0;
  int TitlePulseDir = 0;  // 1 growing, 0 shrinking
  float TitlePulseScale = 0;
  int MenuIndex = 0;        // 0 play, 1 records, 2 exit
  bool KeyPressed = false;  // key lock
  float KeyTimer = 0;

  // Per frame while the title is shown.
  void Proceed(float DelTime);
};

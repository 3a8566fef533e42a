// The name entry of a new record holder.
#pragma once

#include <string>

struct TEnterNameObject {
  bool KeyPressed = false;  // key lock
  float KeyTimer = 0;
  std::string AlphabetString;  // the 66 letters of the grid, capitals then small letters
  int SelectX = 0;             // column 0..8
  int SelectY = 0;             // row 0..3
  std::string Name;            // UTF-8

  // Per frame while the name entry is shown.
  void Proceed(float DelTime);
};

// The name entry's record: its operations are the name entry screen's (screens/enter_name.cpp).
#pragma once

#include <string>

namespace brumvik {

struct TEnterNameObject {
  bool KeyPressed = false;  // key lock
  float KeyTimer = 0;
  std::string AlphabetString;  // the 66 letters of the grid, capitals then small letters
  int SelectX = 0;             // column 0..8
  int SelectY = 0;             // row 0..3
  std::string Name;            // UTF-8

  // Prepares the screen: the alphabet, the cursor on "done", a short lock, an empty name.
  void Init();
  // Per frame while the name entry is shown: runs the key lock down.
  void Proceed(float DelTime);
  // Acts on the marked cell: a letter, delete, or done.
  void PutLetter();
  // Places and sizes the frame over the marked cell.
  void SetCursorPos();
};

}  // namespace brumvik

// The name entry's record: its operations are the name entry screen's (screens/enter_name.cpp).
#pragma once

#include <string>

#include "core/state/fields.h"

namespace brumvik {

// clang-format off
#define TENTERNAMEOBJECT_FIELDS(X)                               \
  X(bool, KeyPressed, false)  /* key lock */                     \
  X(float, KeyTimer, 0)                                          \
  /* the 66 letters of the grid, capitals then small letters */  \
  X(std::string, AlphabetString, {})                             \
  X(int, SelectX, 0)          /* column 0..8 */                  \
  X(int, SelectY, 0)          /* row 0..3 */                     \
  X(std::string, Name, {})    /* UTF-8 */
// clang-format on

struct TEnterNameObject {
  TENTERNAMEOBJECT_FIELDS(BRUMVIK_FIELD)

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

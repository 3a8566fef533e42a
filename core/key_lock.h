// The key lock of the menu screens: after an accepted key the screen ignores keys for a moment.
#pragma once

namespace brumvik {

// Locks for a number of seconds.
inline void LockKeys(bool& KeyPressed, float& KeyTimer, float seconds) {
  KeyPressed = true;
  KeyTimer = seconds;
}

// Runs the lock down by one frame; it opens in the frame after its time is used up.
inline void RunDownKeyLock(bool& KeyPressed, float& KeyTimer, float DelTime) {
  if (KeyTimer > 0) {
    KeyTimer -= DelTime;
  } else {
    KeyTimer = 0;
    KeyPressed = false;
  }
}

}  // namespace brumvik

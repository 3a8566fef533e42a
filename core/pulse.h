// The pulse of the title and of the chosen car: a scale swinging between 0.95 and 1.2 at 0.8 per
// second. It moves one way per frame; past a bound it is set to the bound and turns, so the
// picture is drawn at exactly 0.95 or 1.2 on that frame.
#pragma once

namespace brumvik {

// dir: 1 growing, 0 shrinking. False (nothing changes) for any other direction.
inline bool Pulse(int& dir, float& scale, float DelTime) {
  const double step = 0.8 * DelTime;
  if (dir == 0) {
    scale = static_cast<float>(scale - step);
    if (scale <= 0.95f) {
      dir = 1;
      scale = 0.95f;
    }
    return true;
  }
  if (dir == 1) {
    scale = static_cast<float>(scale + step);
    if (scale >= 1.2f) {
      dir = 0;
      scale = 1.2f;
    }
    return true;
  }
  return false;
}

}  // namespace brumvik

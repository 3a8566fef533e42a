// The sky clouds drifting behind the title and the race: their operations are in
// screens/clouds.cpp.
#pragma once

#include "core/state/fields.h"

namespace platform {
class Sprite;
}

namespace brumvik {

// clang-format off
#define TCLOUD_FIELDS(X)                                          \
  X(platform::Sprite*, CloudSprite, nullptr)                      \
  X(float, Speed, 0)  /* drift to the left, pixels per second */
// clang-format on

struct TCloud {
  TCLOUD_FIELDS(BRUMVIK_FIELD)
};

using TClouds = TCloud[4];

// clang-format off
#define TCLOUDOBJECTS_FIELDS(X)  \
  X(TClouds, Clouds, {})
// clang-format on

struct TCloudObjects {
  TCLOUDOBJECTS_FIELDS(BRUMVIK_FIELD)

  // Binds the four sprites and scatters four fresh clouds over the screen.
  void GenerateClouds();
  // A new picture, size, height and speed for cloud idx, just beyond the right edge.
  void GenerateNextCloud(int idx);
  // Per frame on the title and during a race; the clouds stand still while their root is hidden.
  void ProceedClouds(float DelTime);
};

}  // namespace brumvik

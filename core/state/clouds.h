// The sky clouds drifting behind the title and the race: their operations are in
// screens/clouds.cpp.
#pragma once

namespace platform {
class Sprite;
}

namespace brumvik {

struct TCloud {
  platform::Sprite* CloudSprite = nullptr;
  float Speed = 0;  // drift to the left, pixels per second
};

struct TCloudObjects {
  TCloud Clouds[4];

  // Binds the four sprites and scatters four fresh clouds over the screen.
  void GenerateClouds();
  // A new picture, size, height and speed for cloud idx, just beyond the right edge.
  void GenerateNextCloud(int idx);
  // Per frame on the title and during a race; the clouds stand still while their root is hidden.
  void ProceedClouds(float DelTime);
};

}  // namespace brumvik

// The sky clouds drifting behind the title and the race.
#pragma once

namespace platform {
class Sprite;
}

struct TCloudObject {
  platform::Sprite* CloudSprite = nullptr;
  float Speed = 0;  // drift to the left, pixels per second
};

struct TCloudObjects {
  TCloudObject Clouds[4];

  // Per frame on the title and during a race.
  void ProceedClouds(float DelTime);
};

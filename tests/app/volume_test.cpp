// The volumes in the sound the game makes: each at its setting's level by the curve the README
// gives (40 log10(percent / 100) dB), measured in the mix of a whole start-up, the splash's
// effect and the title's music in it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/headless_game.h"
#include "core/settings.h"
#include "platform/keys.h"

using namespace brumvik;

namespace {

// The root mean square of everything a game played, from start-up to the title and a few keys
// there, at these volumes.
double MixLevel(int music, int effects) {
  HeadlessGame game(1024, 768, 7);
  PlayerSettings.music = music;  // before the first frame: start-up applies them
  PlayerSettings.effects = effects;
  game.RecordAudio(true);
  game.Frames(420, 1.0 / 60);
  for (int i = 0; i < 3; ++i) {
    game.KeyDown(platform::vk::kDown);  // the menu's beeps
    game.KeyUp(platform::vk::kDown);
    game.Frames(30, 1.0 / 60);
  }
  double sum = 0;
  for (const float s : game.audio()) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(game.audio().size()));
}

double Decibels(double level, double full) { return 20 * std::log10(level / full); }

}  // namespace

TEST(Volume, EachFollowsItsSettingByTheCurve) {
  const double music_full = MixLevel(100, 0), effects_full = MixLevel(0, 100);
  ASSERT_GT(music_full, 1e-3);
  ASSERT_GT(effects_full, 1e-3);
  for (const int percent : {90, 50, 20, 10}) {
    const double curve = 40 * std::log10(percent / 100.0);
    EXPECT_NEAR(Decibels(MixLevel(percent, 0), music_full), curve, 1.0) << "music " << percent;
    EXPECT_NEAR(Decibels(MixLevel(0, percent), effects_full), curve, 1.0) << "effects " << percent;
  }
  EXPECT_EQ(MixLevel(0, 0), 0.0);
}

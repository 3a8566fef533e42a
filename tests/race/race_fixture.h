// A race set up headless: a game taken through start-up and straight into the race with the
// chosen car and rocks answer, and small helpers to drive it frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless_game.h"
#include "core/constants.h"
#include "core/my_game.h"
#include "platform/audio/wave_list.h"
#include "platform/material_library.h"

namespace race_test {

using namespace brumvik;

// 0.016 s frames: 0.02 and 0.05 land exactly on the one-second blink boundary.
constexpr double kFrame = 0.016;

class Race : public testing::Test {
 protected:
  explicit Race(int width = 1024, int height = 768, uint64_t seed = 7) : g_(width, height, seed) {}

  // Into the race; the car drives in unless told otherwise.
  void Start(int car = 0, bool with_rocks = true, bool drive_in = true) {
    g_.Frames(6, kFrame);
    Game.SelectObject.SelectIndex = car;
    WithRocks = with_rocks;
    Game.SetScene(f().ScenePlay);
    g_.TakePlayed();
    if (drive_in) DriveIn();
  }
  // Frames until the car is home and driving; returns how many.
  int DriveIn() {
    int frames = 0;
    while (Game.PlayMode == _pmAppear && frames < 1000) {
      g_.Frame(kFrame);
      ++frames;
    }
    return frames;
  }
  // Frames until the condition holds (at most `limit`); returns how many.
  template <class Condition>
  int FramesUntil(Condition done, int limit = 100000) {
    int frames = 0;
    while (!done() && frames < limit) {
      g_.Frame(kFrame);
      ++frames;
    }
    return frames;
  }
  // The names of the clips asked for since the last call.
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const int clip : g_.TakePlayed()) names.push_back(f().Waves.Name(clip));
    return names;
  }
  bool Sounding(const char* clip) {
    return g_.sound().SoundingInstances(*f().Waves.Find(clip)) > 0;
  }
  // A rock put on the road at x, in use.
  void PutRock(int i, float x) {
    p().Rocks.InUse[i] = true;
    platform::Sprite& rock = p().Rocks.Sprite(i);
    rock.position = {x, f().Road1->position.y - rock.height / 2};
  }
  // A rock right on the car: the next driving frame crashes.
  void RockOnCar() { PutRock(1, car().position.x); }

  TForm1& f() { return g_.form(); }
  TPlayObject& p() { return Game.PlayObject; }
  platform::Sprite& car() { return *f().CarBody; }
  const platform::Material* Material(const char* name) { return f().GLMaterialLibrary1.Find(name); }
  float W() { return static_cast<float>(f().GLSceneViewer1.Width); }
  float H() { return static_cast<float>(f().GLSceneViewer1.Height); }
  size_t Bonuses() { return p().Bonuses.Live().size(); }
  TBonus& LiveBonus(size_t i) { return *p().Bonuses.Live()[i]; }

  HeadlessGame g_;
};

}  // namespace race_test

// A driving frame allocates nothing: rocks and the roadside are fixed pools, the families of
// numbered sprites are found once, and bonus sprites taken off the road serve again. This
// binary counts every operator new while the race runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/headless_game.h"
#include "core/constants.h"
#include "core/my_game.h"
#include "race/race.h"

using namespace brumvik;

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// The replacements below pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(RaceAllocations, NoneInABusyDrivingFrame) {
  HeadlessGame g(1920, 1080, 11);
  g.sound().SetPlayLog(nullptr);  // the test's own log would allocate
  g.Frames(6, 0.016);
  WithRocks = true;
  Game.SetScene(g.form().ScenePlay);
  TPlayObject& p = Game.PlayObject;
  p.DistanceToPass = 1e9;  // no finish in the way
  g.form().Finish->position.x = 1e9;
  // Rocks come and go but are never hit; bonuses are still caught by the jumping car.
  for (TCollisionCircle& c : p.CarCollisionCircles) c.Radius = 0;
  for (TCollisionCircle& c : p.RocksCollisionCircle) c.Radius = 0;
  g.Hold(VK_SPACE);

  struct Seen {
    int bonuses_made = 0, rocks_placed = 0, houses_placed = 0, caught = 0, jumps = 0;
  };
  std::vector<float> mix(768 * 2);
  const auto drive = [&](int frames, long* during) {
    Seen seen;
    for (int frame = 0; frame < frames; ++frame) {
      const int rock = p.LastGeneratedRock, house = p.LastGeneratedDomik;
      const bool rock_free = !p.Rocks.InUse[rock > 0 ? rock : 1],
                 house_free = !p.Domiki.InUse[house];
      const float jump_x = p.JumpX;
      const int collected = p.BonusesCollected;
      g.Hold(frame % 400 < 150 ? VK_RIGHT : VK_LEFT);
      g.Release(frame % 400 < 150 ? VK_LEFT : VK_RIGHT);
      // The game's frame is counted; the sound is mixed apart, as a device would on its own
      // thread.
      allocations = 0;
      counting = true;
      g.host().Frame(0.016);
      counting = false;
      g.sound().Mix(mix.data(), 768);
      *during += allocations;
      if (Game.PlayMode != _pmPlay) ADD_FAILURE() << "left driving at frame " << frame;
      for (const TBonus* b : p.Bonuses.Live()) seen.bonuses_made += b->Fase == 0;
      seen.rocks_placed +=
          p.LastGeneratedRock != rock || (rock_free && p.Rocks.InUse[rock > 0 ? rock : 1]);
      seen.houses_placed += p.LastGeneratedDomik != house || (house_free && p.Domiki.InUse[house]);
      seen.jumps += p.JumpX < jump_x;  // a new jump starts low
      seen.caught += p.BonusesCollected != collected;
    }
    return seen;
  };
  for (int frame = 0; frame < 200 && Game.PlayMode == _pmAppear; ++frame) g.Frame(0.016);
  long driving = 0;
  const Seen seen = drive(8000, &driving);
  EXPECT_EQ(driving, 0) << "heap allocations in 8000 driving frames";
  // And the frames were busy.
  EXPECT_GT(seen.bonuses_made, 20);
  EXPECT_GT(seen.rocks_placed, 20);
  EXPECT_GT(seen.houses_placed, 20);
  EXPECT_GT(seen.caught, 3);
  EXPECT_GT(seen.jumps, 50);
}

}  // namespace

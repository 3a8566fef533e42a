/*
 * Holds one generator and its last seed for the whole program, without locks, so seeding and
 * drawing must not overlap between threads.
 */
#include "platform/random.h"

#include <chrono>
#include <random>

namespace platform {

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(0);
  return gen;
}
}  // namespace

void Randomize() {
  SeedRandom(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

namespace {
uint64_t current_seed = 0;
}  // namespace

void SeedRandom(uint64_t seed) {
  current_seed = seed;
  Generator().seed(seed);
}

uint64_t CurrentSeed() { return current_seed; }

int RandomInt(int n) {
  // Returns before drawing, so such a call leaves the replayed sequence where it was.
  if (n <= 0) return 0;
  return static_cast<int>(UniformBelow([] { return Generator()(); }, static_cast<uint32_t>(n)));
}

}  // namespace platform

// The game's one random generator.
#pragma once

#include <cstdint>

namespace platform {

// Seeds from the clock (differs between runs).
void Randomize();
// Seeds with a fixed value (tests, scripted runs).
void SeedRandom(uint64_t seed);
// Uniform integer in 0 .. n-1; 0 when n <= 0.
int RandomInt(int n);

}  // namespace platform

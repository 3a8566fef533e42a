// The game's one random generator: a 64-bit Mersenne Twister (its output is fixed by the C++
// standard) mapped to 0..n-1 by our own method below, not by a standard distribution (whose
// output differs between standard libraries), so a seed replays the same game everywhere.
#pragma once

#include <cstdint>

namespace platform {

// Seeds from the clock (differs between runs).
void Randomize();
// Seeds with a fixed value (tests, scripted runs).
void SeedRandom(uint64_t seed);
// The seed given last, by either: what a replay needs to deal the same game again.
uint64_t CurrentSeed();
// Uniform integer in 0 .. n-1; 0 when n <= 0.
int RandomInt(int n);

// Maps raw 64-bit draws to a uniform integer in 0 .. n-1 (n > 0): the high half of raw * n,
// redrawing while the low half falls in the 2^64 mod n values that would favour some results
// (D. Lemire's method). Most calls take one draw.
template <class NextRaw>
uint32_t UniformBelow(NextRaw&& next_raw, uint32_t n) {
  const uint64_t range = n;
  unsigned __int128 product = static_cast<unsigned __int128>(next_raw()) * range;
  uint64_t low = static_cast<uint64_t>(product);
  if (low < range) {
    const uint64_t threshold = (0 - range) % range;  // 2^64 mod n
    while (low < threshold) {
      product = static_cast<unsigned __int128>(next_raw()) * range;
      low = static_cast<uint64_t>(product);
    }
  }
  return static_cast<uint32_t>(product >> 64);
}

}  // namespace platform

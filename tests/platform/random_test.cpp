// The random generator gives the same numbers on every platform and standard library.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace platform {
namespace {

// Hands out fixed raw draws and counts them.
struct Draws {
  std::vector<uint64_t> values;
  size_t used = 0;
  uint64_t operator()() { return values.at(used++); }
};

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

TEST(UniformBelow, MapsRawDrawsByTheHighHalfOfTheProduct) {
  const struct {
    std::vector<uint64_t> raw;
    uint32_t n;
    uint32_t expected;
    size_t draws;
  } cases[] = {
      {{kMax}, 10, 9, 1},                     // the top of the range maps to n - 1
      {{(uint64_t{1} << 63) + 1}, 10, 5, 1},  // just past the middle to n / 2
      {{uint64_t{1} << 63}, 7, 3, 1},
      {{kMax / 3}, 3, 0, 1},      // just below a third
      {{kMax / 3 + 1}, 3, 1, 1},  // 2^64 / 3 rounded up starts the second value
      {{12345}, 1, 0, 1},         // one value: nothing to choose
      // 2^64 mod 3 = 1: the draw whose low half is 0 (only raw 0) favours 0 and is drawn
      // again; the second draw decides.
      {{0, kMax}, 3, 2, 2},
      // 2^64 mod 10 = 6: low halves 0..5 are redrawn. Raw 1 gives low 10: kept.
      {{1}, 10, 0, 1},
      {{0, 1}, 10, 0, 2},
  };
  for (const auto& c : cases) {
    Draws draws{c.raw};
    EXPECT_EQ(UniformBelow(draws, c.n), c.expected) << c.raw[0] << " of " << c.n;
    EXPECT_EQ(draws.used, c.draws) << c.raw[0] << " of " << c.n;
  }
}

TEST(UniformBelow, EveryValueEquallyOftenOverAFullCycle) {
  // Raw draws spread evenly over the whole 64-bit range hit each of 0..n-1 equally often.
  const uint32_t n = 6;
  std::vector<int> hits(n);
  const uint64_t step = kMax / 600;
  for (uint64_t i = 0; i < 600; ++i) {
    Draws draws{{i * step + step / 2}};
    ++hits[UniformBelow(draws, n)];
  }
  for (uint32_t v = 0; v < n; ++v) EXPECT_EQ(hits[v], 100) << v;
}

TEST(RandomInt, SameSeedSameGameAndEmptyRangesGiveZero) {
  // The generator's own output is fixed by the C++ standard: its 10000th draw from the default
  // seed is 9981545732273789042.
  std::mt19937_64 reference;
  reference.discard(9999);
  EXPECT_EQ(reference(), 9981545732273789042ull);

  std::vector<int> first, second;
  SeedRandom(42);
  for (int i = 0; i < 50; ++i) first.push_back(RandomInt(30));
  SeedRandom(42);
  for (int i = 0; i < 50; ++i) second.push_back(RandomInt(30));
  EXPECT_EQ(first, second);
  // Our mapping of the standard generator: the first draws after seed 42.
  std::mt19937_64 raw(42);
  std::vector<int> mapped;
  for (int i = 0; i < 50; ++i) mapped.push_back(static_cast<int>(UniformBelow(raw, 30)));
  EXPECT_EQ(first, mapped);

  for (int n : {0, -1, -1000}) EXPECT_EQ(RandomInt(n), 0) << n;
}

}  // namespace
}  // namespace platform

// Submissions per address: a burst, then one per refill, each address on its own.
#include "board/rate_limit.h"

#include <gtest/gtest.h>

namespace brumvik::board {
namespace {

TEST(BoardRateLimitTest, ABurstThenOneAsEachTokenComesBack) {
  RateLimit limit(6, 3);  // one token every 10 s
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.Take("a", 100)) << i;
  EXPECT_FALSE(limit.Take("a", 100));
  EXPECT_DOUBLE_EQ(limit.Wait("a", 100), 10);
  EXPECT_FALSE(limit.Take("a", 109.9));
  EXPECT_TRUE(limit.Take("a", 110));
  EXPECT_FALSE(limit.Take("a", 110));
  // Waiting long fills the bucket to its burst, no further.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limit.Take("a", 10000)) << i;
  EXPECT_FALSE(limit.Take("a", 10000));
}

TEST(BoardRateLimitTest, EachAddressHasItsOwnBucket) {
  RateLimit limit(6, 1);
  EXPECT_TRUE(limit.Take("a", 0));
  EXPECT_FALSE(limit.Take("a", 0));
  EXPECT_TRUE(limit.Take("b", 0));
}

TEST(BoardRateLimitTest, AClockThatGoesBackGivesNoTokens) {
  RateLimit limit(6, 1);
  EXPECT_TRUE(limit.Take("a", 100));
  EXPECT_FALSE(limit.Take("a", 50));
  EXPECT_FALSE(limit.Take("a", 105));
  EXPECT_TRUE(limit.Take("a", 110));
}

TEST(BoardRateLimitTest, AFullMapMakesRoomOnlyFromFullBuckets) {
  RateLimit limit(6, 1, 2);
  EXPECT_TRUE(limit.Take("a", 0));
  EXPECT_TRUE(limit.Take("b", 0));
  // Every bucket is in use: a new address waits, and the old ones keep their state.
  EXPECT_FALSE(limit.Take("c", 0));
  EXPECT_FALSE(limit.Take("a", 0));
  EXPECT_GT(limit.Wait("c", 0), 0);
  // Once theirs are full again, they make room.
  EXPECT_TRUE(limit.Take("c", 10));
}

}  // namespace
}  // namespace brumvik::board

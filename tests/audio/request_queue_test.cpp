/*
 * Checks that the queue hands items over in the order they came, and that a full or empty queue
 * answers false, first on one thread and then between a producer and a consumer.
 */
#include "platform/audio/request_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::RequestQueue;

TEST(RequestQueue, HoldsCapacityItemsThenDrops) {
  RequestQueue<int, 4> queue;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.Push(i));
  EXPECT_FALSE(queue.Push(99));
  int item = -1;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(queue.Pop(&item));
    EXPECT_EQ(item, i);
  }
  EXPECT_FALSE(queue.Pop(&item));
}

TEST(RequestQueue, KeepsOrderAcrossWrapAround) {
  RequestQueue<int, 4> queue;
  int next_in = 0, next_out = 0, item = 0;
  for (int round = 0; round < 100; ++round) {
    // Three items a round against a capacity of four make the starting slot of a ring shift, so
    // runs straddle its end.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.Push(next_in++));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(queue.Pop(&item));
      ASSERT_EQ(item, next_out++);
    }
  }
}

TEST(RequestQueue, PassesEveryItemInOrderBetweenThreads) {
  constexpr int kItems = 200000;
  RequestQueue<int, 64> queue;
  std::thread producer([&] {
    for (int i = 0; i < kItems; ++i) {
      while (!queue.Push(i)) std::this_thread::yield();
    }
  });
  int expected = 0, item = 0, out_of_order = 0;
  while (expected < kItems) {
    if (queue.Pop(&item)) {
      // Counted rather than asserted: leaving the test before the join would destroy a running
      // thread and end the program.
      if (item != expected) ++out_of_order;
      ++expected;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  EXPECT_EQ(out_of_order, 0);
  EXPECT_FALSE(queue.Pop(&item));
}

}  // namespace

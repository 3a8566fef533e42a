// Background work: a worker of low priority runs on a thread that gives way to the game's own.
#include "platform/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

#if defined(__linux__)
TEST(Worker, ALowPriorityThreadGivesWayToTheGames) {
  const int caller = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  const struct {
    Worker::Priority priority;
    bool lower;
  } cases[] = {{Worker::Priority::kNormal, false}, {Worker::Priority::kLow, true}};
  for (const auto& c : cases) {
    std::atomic<int> nice{-100};
    Worker worker;
    worker.Start(
        [&nice] {
          nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
          return Worker::Step::kDone;
        },
        1, Worker::Mode::kThread, c.priority);
    while (!worker.Finished()) std::this_thread::yield();
    worker.Stop();
    if (c.lower)
      EXPECT_GT(nice, caller);
    else
      EXPECT_EQ(nice, caller);
  }
}
#endif

}  // namespace
}  // namespace platform

#include "platform/worker.h"

#include <algorithm>
#include <chrono>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#elif defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace platform {

namespace {

// Lowers the calling thread's priority a little: it still gets a core the game leaves idle, and
// a good share of a busy one. Not granted is no failure: the work only runs as before.
void LowerThisThread() {
#if defined(__linux__)
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);  // nice 10 of 19
#elif defined(_WIN32)
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
}

// The sliced workers alive; only ever touched by the one thread a sliced build has.
std::vector<Worker*>& SlicedWorkers() {
  static std::vector<Worker*> workers;
  return workers;
}
}  // namespace

Worker::~Worker() { Stop(); }

void Worker::Start(std::function<Step()> step, int idle_ms, Mode mode, Priority priority) {
  if (started_) return;
  started_ = true;
  mode_ = mode;
  step_ = std::move(step);
  if (mode_ == Mode::kSlices) {
    SlicedWorkers().push_back(this);
    return;
  }
  thread_ = std::thread([this, idle_ms, priority] {
    if (priority == Priority::kLow) LowerThisThread();
    while (!stop_.load(std::memory_order_acquire)) {
      const Step s = RunStep();
      if (s == Step::kDone) break;
      if (s == Step::kIdle) std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
    }
  });
}

Worker::Step Worker::RunStep() {
  const Step s = step_();
  if (s == Step::kDone) finished_.store(true, std::memory_order_release);
  return s;
}

void Worker::Stop() {
  stop_.store(true, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
  if (mode_ != Mode::kSlices) return;
  auto& sliced = SlicedWorkers();
  sliced.erase(std::remove(sliced.begin(), sliced.end(), this), sliced.end());
}

void Worker::RunUntilIdle() {
  if (!Sliced() || stop_.load(std::memory_order_acquire)) return;
  for (Step s = Step::kMore; !Finished() && (s == Step::kMore || s == Step::kYield);) s = RunStep();
}

void Worker::RunSlices(double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  auto& workers = SlicedWorkers();
  // By index: no step starts or stops a worker, and this runs every frame, so no copy is made.
  for (size_t i = 0; i < workers.size(); ++i) {
    Worker& w = *workers[i];
    if (w.Finished()) continue;  // run to its end by a wait
    for (bool first = true; first || Clock::now() < until; first = false)
      if (w.RunStep() != Step::kMore) break;
  }
  // A finished worker has no more steps to run.
  std::erase_if(workers, [](const Worker* w) { return w->Finished(); });
}

}  // namespace platform

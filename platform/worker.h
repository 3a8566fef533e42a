// Work done behind the game's back (decoding pictures, converting clips, filling the music's
// buffers): on a thread of its own where the system has threads, or else in slices that the
// window's loop runs between frames (the browser, which gives a page no threads without special
// server headers). The work is written once, as a step that does a small piece and says what is
// left; either way the same steps run in the same order.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class Worker {
 public:
  enum class Step {
    kMore,   // did a piece; more follows at once
    kYield,  // did a piece the game should see now: a slice ends here; more follows at once
    kIdle,   // nothing to do for now: try again a moment later
    kDone,   // finished: the step is not called again
  };
  enum class Mode { kThread, kSlices };
  // A thread of low priority mostly gives way to the game's own (its frames, its sound) when they
  // want the same core: for work the game can wait for, such as loading while it plays. (Not
  // for work that others wait on while they compete for the cores: tests, tools.)
  enum class Priority { kNormal, kLow };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  static constexpr Mode kDefaultMode = Mode::kSlices;
#else
  static constexpr Mode kDefaultMode = Mode::kThread;
#endif

  Worker() = default;
  ~Worker();  // Stop()
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Starts calling `step` until it says kDone. A thread sleeps `idle_ms` after kIdle. Once only:
  // a worker that has started never starts again.
  void Start(std::function<Step()> step, int idle_ms, Mode mode = kDefaultMode,
             Priority priority = Priority::kNormal);
  // Waits for the step under way, and no step runs after it. A step that must end early reads
  // its own cancel flag, set before this.
  void Stop();

  bool Started() const { return started_; }
  bool Sliced() const { return started_ && mode_ == Mode::kSlices; }
  // True once the step said kDone; from any thread.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

  // Sliced workers only (nothing otherwise): runs steps until it is done or the step is idle
  // (through any that yield).
  // Waiting for a sliced worker means running it.
  void RunUntilIdle();
  // Runs steps of every sliced worker, in turn, until each is idle, yields or is done or
  // `seconds` have passed (at least one step each). The window's loop calls it between frames.
  static void RunSlices(double seconds);

 private:
  Step RunStep();

  std::function<Step()> step_;
  Mode mode_ = kDefaultMode;
  bool started_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace platform

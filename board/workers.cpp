/*
 * Runs queued verification jobs on a group of threads. Each thread loops in Work, leasing one job
 * at a time from the store and passing it to Handle, which runs the verifier and then either
 * releases the job or stores its verdict. The loop, the idle wait and the running verifier all
 * look at stop_, so that one flag winds down the whole group.
 */
#include "board/workers.h"

#include <chrono>

#include "board/log.h"

namespace brumvik::board {

Workers::Workers(Store& store, WorkerOptions options)
    : store_(store), options_(std::move(options)) {
  // Read from the member, since the parameter has been moved from. A wall limit of 120 gives a
  // lease of 180 seconds, so the lease outlasts the verifier's allowed run.
  if (options_.lease_seconds <= 0) options_.lease_seconds = options_.limits.wall_seconds + 60;
}

Workers::~Workers() { Stop(); }

void Workers::Start() {
  for (int i = 0; i < options_.count; ++i) threads_.emplace_back([this, i] { Work(i + 1); });
}

void Workers::Wake() {
  {
    const std::lock_guard lock(mutex_);
    // Remembered under the mutex, so a wake sent while no worker is waiting still ends the next
    // wait at once.
    woken_ = true;
  }
  wake_.notify_one();
}

void Workers::Stop() {
  stop_ = true;
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void Workers::Work(int number) {
  while (!stop_) {
    platform::Result<std::optional<Job>> taken =
        store_.TakeJob(UnixNow(), options_.lease_seconds);
    if (!taken) {
      Log("worker " + std::to_string(number) + ": " + taken.message());
    } else if (*taken) {
      Handle(**taken);
      continue;
    }
    // Nothing to do: wait for a submission, or look again in a while (a lease that ran out).
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(1), [this] { return woken_ || stop_.load(); });
    woken_ = false;
  }
}

void Workers::Handle(const Job& job) {
  const std::string name = "job " + job.id + " (attempt " + std::to_string(job.attempt) + ")";
  Log(name + ": verifying");
  Outcome outcome =
      RunVerifier(options_.verifier, options_.scratch_root, job.replay, options_.limits, stop_);
  if (outcome.kind == Outcome::kAgain) {
    // A fifth attempt that ends this way is refused below, unless the workers are stopping: an
    // interruption by shutdown must not cost the job its verdict.
    if (job.attempt < kMostAttempts || stop_) {
      Log(name + ": " + outcome.note + "; back in the queue");
      if (const platform::Status released = store_.Release(job); !released)
        Log(name + ": " + released.message());
      return;
    }
    outcome.verdict = Verdict{};
    outcome.verdict.reason = "it could not be verified (" + outcome.note + ")";
  }
  const Verdict& v = outcome.verdict;
  if (const platform::Status finished = store_.Finish(job, v, UnixNow()); !finished) {
    Log(name + ": " + finished.message());
    return;
  }
  Log(name + ": " +
      (v.accepted ? "accepted, score " + std::to_string(v.score) + ", level " +
                        std::to_string(v.level) + ", game " + v.game.substr(0, 16)
                  : "refused: " + v.reason));
  if (on_finished) on_finished(job.id);
}

}  // namespace brumvik::board

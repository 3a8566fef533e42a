// The verification workers: threads that each take the oldest job from the store, run the
// verifier on it in a sandbox (board/sandbox.h) and write its verdict. A job whose verifier was
// stopped from outside goes back to the queue, and is refused after kMostAttempts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/sandbox.h"
#include "board/store.h"

namespace brumvik::board {

struct WorkerOptions {
  int count = 1;
  std::string verifier;      // the brumvik-verify program
  std::string scratch_root;  // each job's folder is made in it
  SandboxLimits limits;
  int lease_seconds = 0;  // 0: the wall time limit and a minute more
};

class Workers {
 public:
  static constexpr int kMostAttempts = 5;

  Workers(Store& store, WorkerOptions options);
  ~Workers();  // stops them

  void Start();
  // Wakes an idle worker: a job was added.
  void Wake();
  // Kills the verifiers at work (their jobs go back to the queue) and ends the threads.
  void Stop();
  // Called after each job is finished, with its id (the board's cache is cleared by it).
  std::function<void(const std::string&)> on_finished;

 private:
  void Work(int number);
  void Handle(const Job& job);

  Store& store_;
  WorkerOptions options_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace brumvik::board

// Runs the verifier (brumvik-verify) on one replay in a process of its own, fenced in by what
// Linux gives an ordinary process without root tricks that fail in containers:
//   - its own scratch folder as its working directory, HOME and TMPDIR, removed afterwards;
//   - no writes outside that folder (Landlock, where the kernel has it: 5.13 and later);
//   - no network: a socket cannot be made (a seccomp filter), and where it is allowed (as root)
//     a network namespace of its own with nothing in it;
//   - processor time, address space (not in a sanitizer build, whose shadow memory is terabytes
//     of address space), file size and open files bounded by setrlimit;
//   - wall time: the parent kills it when it runs over;
//   - what it prints: only the last 64 KB is read.
// What is not fenced: reading files the server's user may read (the verifier reads the game's
// files), and the number of threads it starts.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "board/store.h"

namespace brumvik::board {

struct SandboxLimits {
  int cpu_seconds = 60;
  int wall_seconds = 90;
  size_t address_space = size_t{2} << 30;
  size_t file_bytes = 64u << 20;  // the game's own table and settings in the scratch folder
  size_t most_text_bytes = 16u << 20;
  long long most_frames = 60LL * 60 * 60 * 4;
};

struct Outcome {
  enum Kind {
    kVerdict,  // the verifier's verdict, or a refusal for going over a limit
    kAgain,    // stopped from outside (or it could not start): the job should be tried again
  };
  Kind kind = kAgain;
  Verdict verdict;
  std::string note;  // kAgain: what happened, for the log
};

// Runs `verifier` on `replay` (the file's bytes) in a new folder under `scratch_root`. `stop`
// set from another thread kills it (the job is then kAgain).
Outcome RunVerifier(const std::string& verifier, const std::string& scratch_root,
                    const std::string& replay, const SandboxLimits& limits,
                    const std::atomic<bool>& stop);

// What the sandbox can enforce here, for the server's first lines. Forks once to try: call it
// before any other thread starts.
std::string SandboxSummary();

}  // namespace brumvik::board

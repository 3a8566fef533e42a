// What the board keeps: submissions, which are also the queue of verification jobs, and the
// entries of the board that accepted ones made. The HTTP side and the workers see only this
// interface, so either database stands behind them: SQLite, embedded (board/sqlite_store.h), or
// PostgreSQL, for many machines (board/postgres_store.h).
//
// A submission goes pending -> running (taken by a worker, with a lease) -> accepted or refused.
// A running job whose lease has run out is taken again; a worker finishes a job only with the
// attempt it took, so a job taken again is never counted twice. Times are Unix seconds, given
// by the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace brumvik::board {

enum class Period { kAll, kWeek };

// What a submission brings.
struct NewSubmission {
  std::string name;
  std::string address;  // the client's, for the log
  std::string replay;   // the gzip file as sent
  std::string digest;   // of the replay's bytes: the same bytes are one submission
};

// A job handed to a worker.
struct Job {
  std::string id;
  std::string replay;
  int attempt = 0;  // 1 for the first time it is taken
};

// What the verification of a job found.
struct Verdict {
  bool accepted = false;
  std::string reason;  // refused: why, for a person
  int score = 0, level = 0, car = 0;
  std::string game;     // accepted: the game's identity (one entry per game)
  std::string version;  // accepted: the game's version that recorded it
};

struct SubmissionState {
  std::string state;  // "pending" (also while running), "accepted", "refused"
  std::string reason;
  int score = 0, level = 0;
  int place = 0;  // accepted: its entry's place on the whole board (0: hidden)
};

struct Entry {
  std::string id;
  int place = 0;
  std::string name;
  int score = 0, level = 0, car = 0;
  int64_t date = 0;  // when it was submitted
  std::string version;
};

class Store {
 public:
  virtual ~Store() = default;

  // Adds a pending submission; one with the same digest is not added twice: its id comes back
  // with `known` set.
  struct Added {
    std::string id;
    bool known = false;
  };
  virtual platform::Result<Added> Submit(const NewSubmission& submission, int64_t now) = 0;
  // The oldest job that is pending or whose lease has run out, now leased until now + lease.
  virtual platform::Result<std::optional<Job>> TakeJob(int64_t now, int lease_seconds) = 0;
  // Writes the verdict. Nothing happens when the job was taken again since (the job's attempt is
  // not the latest) or is already finished.
  virtual platform::Status Finish(const Job& job, const Verdict& verdict, int64_t now) = 0;
  // Puts the job back in the queue, on the same condition (a verifier stopped from outside).
  virtual platform::Status Release(const Job& job) = 0;
  // Every running job pending again: at start-up, when this process is the only worker.
  virtual platform::Status ReleaseAll() = 0;

  virtual platform::Result<std::optional<SubmissionState>> State(const std::string& id) = 0;
  // The best `count` visible entries of the period (a week starts on Monday, 00:00 UTC).
  virtual platform::Result<std::vector<Entry>> Board(Period period, int64_t now, int count) = 0;
  // The replay file of an entry (its first accepted submission's bytes).
  virtual platform::Result<std::optional<std::string>> EntryReplay(const std::string& id) = 0;
  // Hides an entry from the board; false when there is no such entry.
  virtual platform::Result<bool> Hide(const std::string& id, const std::string& who,
                                      int64_t now) = 0;
};

// The start of the week (Monday, 00:00 UTC) that holds `now`.
int64_t WeekStart(int64_t now);
// The time now, in the store's Unix seconds.
int64_t UnixNow();

// The store a --db argument names: postgresql://... (or postgres://...) for PostgreSQL
// (board/postgres_store.h), anything else a file path for SQLite.
platform::Result<std::unique_ptr<Store>> OpenStore(const std::string& where);

// For the stores themselves: a new submission's id, 16 random hexadecimal digits.
std::string NewSubmissionId();
// The SQL condition that entry e is better placed than entry x on the board: the higher score
// first, then the earlier submission.
inline constexpr const char* kBetterEntry =
    "(e.score > x.score OR (e.score = x.score AND (e.date < x.date OR "
    "(e.date = x.date AND e.id < x.id))))";

}  // namespace brumvik::board

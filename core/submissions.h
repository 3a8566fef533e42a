// The world table, as the game sees it: each new record's replay and name go to the table's
// server (when the player's setting says so), which plays the replay to find the score. The
// queue sends in the background, one request at a time, and never makes a frame wait:
//
//   unsent   --POST 202-->  pending   --GET accepted-->  accepted (the world place)
//     |  no answer, 5xx, 408, 429: again later     |  --GET refused-->  refused (the reason)
//     `--POST other 4xx-->  refused (final)        `  GET pending, no answer, 5xx: asked again
//
// Each submission is kept in a file of its own in the folder world-table/ beside the high-score
// table, written whole the way the store writes files, at once when it is made and whenever its
// state changes: a game closed while offline sends it at its next start. A sent replay leaves
// its file once the server has a verdict. The queue keeps the newest kSlots submissions; a
// damaged file is told and left out (its place is taken by the next submission).
//
// Nothing here touches the game state or what a replay records: only the records screen's line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "platform/http.h"

namespace brumvik {

struct Submission {
  enum State { kUnsent, kPending, kAccepted, kRefused };
  State state = kUnsent;
  int slot = 0;        // its file's number in the folder
  uint64_t order = 0;  // newer submissions have larger ones
  std::string name;
  int score = 0;       // the table's score, as the game counted it
  std::string id;      // the server's, once it took the replay
  int place = 0;       // accepted: the world place
  std::string reason;  // refused: why, in the server's words
  std::string replay;  // the gzip replay, until a verdict
  // This run's: failed requests in a row, times asked while the server still worked on it, and
  // when the next request is due (the queue's clock).
  int failures = 0;
  int asks = 0;
  double due = 0;
};

// What the records screen says of the newest submission.
struct WorldLine {
  enum Kind { kNothing, kSending, kLater, kPlace, kRefused };
  Kind kind = kNothing;
  int place = 0;
  std::string reason;
  bool operator==(const WorldLine&) const = default;
};

class Submissions {
 public:
  static constexpr int kSlots = 12;
  // The longest replay kept and sent (the server takes less); a longer one is not queued.
  static constexpr size_t kMostReplayBytes = 8u << 20;
  using Clock = std::function<double()>;  // seconds, from any start

  // Kept in `folder`; sends through `client` (none: nothing is ever sent), timed by `clock`.
  Submissions(std::string folder, std::unique_ptr<platform::HttpClient> client, Clock clock);

  // Reads the kept submissions. Each file that cannot be read adds one line to `complaints`; the
  // unsent and pending ones are due at once.
  void Load(std::vector<std::string>* complaints);

  // Queues a new record's replay and keeps it. A failure to keep it is returned (the
  // submission is still sent in this run).
  platform::Status Add(const std::string& name, int score, std::string replay);

  // Between frames: takes an answer that has come, and starts the next request that is due.
  // Sends nothing while `settings` has the world table off. Never waits.
  void Tick(const Settings& settings);

  // For scripted runs, between frames: ticks, waiting for each answer, with every request due at
  // once, until each submission has a verdict or a send found no server, or `seconds` of real
  // time have passed. False when time ran out.
  bool Settle(const Settings& settings, double seconds);

  // The newest submission's line (nothing while the world table is off).
  WorldLine Line(const Settings& settings) const;

  const std::vector<Submission>& submissions() const { return submissions_; }
  // Goes up at every change the records screen may show.
  uint64_t revision() const { return revision_; }
  const std::string& folder() const { return folder_; }

 private:
  void Start(Submission& s, const Settings& settings);
  void Answered(const platform::HttpAnswer& answer);
  void Failed(Submission& s, bool sending);
  void Keep(const Submission& s);
  std::string PathOf(const Submission& s) const;

  std::string folder_;
  std::unique_ptr<platform::HttpClient> client_;
  Clock clock_;
  std::vector<Submission> submissions_;  // in slot order: slot i is file i
  int asking_ = -1;                      // the slot whose request is on its way
  std::string told_;                     // the last failure to keep told, once
  uint64_t revision_ = 0;
};

// The file's text for a submission, and back (nullopt: damaged).
std::string SubmissionText(const Submission& s);
std::optional<Submission> ReadSubmission(std::string_view text);

// The folder of kept submissions beside the high-score file at `table_path`.
std::string SubmissionsFolder(const std::string& table_path);

// The queue kept beside the high-score file at `table_path`, sending through `client`, timed by
// the system's steady clock, with what was kept loaded (each damaged file told in one line).
std::unique_ptr<Submissions> OpenWorldTable(const std::string& table_path,
                                            std::unique_ptr<platform::HttpClient> client);

// The game's queue, made by the program that runs the game (none in tests and in the server's
// verifier, where nothing is ever sent).
extern Submissions* WorldTable;
// A record's replay after its name was entered: queued when there is a queue and the player's
// setting sends records.
void OfferRecord(const std::string& name, int score, std::string replay);

// The line in the player's language: "world place 12", "sending...", ...; empty for nothing.
std::string WorldLineText(const WorldLine& line, Language language);

}  // namespace brumvik
